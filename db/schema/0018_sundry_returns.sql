-- Sundry-material returns: consumables a site department drew and now
-- brings back into a store (never to a supplier).
--
-- 零星材料退库表 holds one row per return line, and every line is a document
-- of its own: its 编号 (LT + yymmdd + serial) is the line's. The occasion
-- (date, site, department, person, stage) is stored on each row. A return
-- needs no review: it counts from its save. 制单人 is who registered the
-- line; any user of the site may change or delete it.
CREATE TABLE 零星材料退库表 (
    行ID @IDENTITY@,
    编号 VARCHAR(11) NOT NULL,
    日期 DATE,
    品名 VARCHAR(80),
    规格 VARCHAR(80),
    数量 DOUBLE PRECISION,
    经手人 VARCHAR(50),
    制单人 VARCHAR(50),
    进度标志 VARCHAR(50),
    备注 VARCHAR(100),
    工地名称 VARCHAR(30),
    承包商名称 VARCHAR(50),
    单位 VARCHAR(30),
    类别2 VARCHAR(50),
    库房名称 VARCHAR(50),
    单价 DOUBLE PRECISION,
    金额 DOUBLE PRECISION
);

CREATE UNIQUE INDEX ux_零星材料退库表_编号 ON 零星材料退库表 (编号);
CREATE INDEX ix_零星材料退库表_工地名称日期 ON 零星材料退库表 (工地名称, 日期);
CREATE INDEX ix_零星材料退库表_承包商名称 ON 零星材料退库表 (承包商名称);
CREATE INDEX ix_零星材料退库表_品名规格 ON 零星材料退库表 (品名, 规格);
