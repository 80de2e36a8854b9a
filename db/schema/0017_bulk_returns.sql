-- Bulk-material returns: material a site department drew and now brings
-- back into a store (never to a supplier).
--
-- 材料退库表 holds one row per return line, and every line is a document of
-- its own: its 编号 (DT + yymmdd + serial) is the line's. The occasion (date,
-- site, department, person, stage) is stored on each row. A return needs no
-- review and has no maker: it counts from its save. 总量 and 金额 are what
-- moved stock; 数量 is a second quantity carried along.
CREATE TABLE 材料退库表 (
    行ID @IDENTITY@,
    编号 VARCHAR(11) NOT NULL,
    日期 DATE,
    工地名称 VARCHAR(30),
    承包商名称 VARCHAR(50),
    品名 VARCHAR(80),
    规格 VARCHAR(80),
    数量 DOUBLE PRECISION,
    总量 DOUBLE PRECISION,
    进度标志 VARCHAR(50),
    提货人姓名 VARCHAR(50),
    备注 VARCHAR(100),
    单位 VARCHAR(30),
    类别2 VARCHAR(50),
    库房名称 VARCHAR(50),
    单价 DOUBLE PRECISION,
    金额 DOUBLE PRECISION
);

CREATE INDEX ix_材料退库表_编号 ON 材料退库表 (编号);
CREATE INDEX ix_材料退库表_工地名称日期 ON 材料退库表 (工地名称, 日期);
CREATE INDEX ix_材料退库表_承包商名称 ON 材料退库表 (承包商名称);
CREATE INDEX ix_材料退库表_品名规格 ON 材料退库表 (品名, 规格);
