-- Material losses and transfers between stores: both take effect when they
-- are saved (no review, no ledger), their stock moves inside the save.
--
-- 材料报损表: one row per write-off (BS + yymmdd + serial), taking one
-- material out of one store; the site it is charged to may stay empty.
-- 行ID keeps the stored order for the document version.
CREATE TABLE 材料报损表 (
    行ID @IDENTITY@,
    编号 VARCHAR(11) NOT NULL,
    日期 DATE,
    工地名称 VARCHAR(30),
    类别 VARCHAR(30),
    品名 VARCHAR(80),
    规格 VARCHAR(80),
    单位 VARCHAR(30),
    数量 DOUBLE PRECISION,
    单价 DOUBLE PRECISION,
    金额 DOUBLE PRECISION,
    报损人 VARCHAR(50),
    备注 VARCHAR(50),
    库房名称 VARCHAR(50)
);

CREATE INDEX ix_材料报损表_编号 ON 材料报损表 (编号);
CREATE INDEX ix_材料报损表_工地名称日期 ON 材料报损表 (工地名称, 日期);
CREATE INDEX ix_材料报损表_品名规格 ON 材料报损表 (品名, 规格);

-- 材料调拨表: one row per transfer line, each line a number of its own
-- (DB + yymmdd + serial); the lines saved together carry consecutive
-- serials. The sites are recorded only: stock is held per store.
CREATE TABLE 材料调拨表 (
    行ID @IDENTITY@,
    编号 VARCHAR(11) NOT NULL,
    日期 DATE,
    品名 VARCHAR(80),
    规格 VARCHAR(80),
    单位 VARCHAR(30),
    数量 DOUBLE PRECISION,
    类别 VARCHAR(30),
    调出库房名称 VARCHAR(50),
    调入库房名称 VARCHAR(50),
    调出工地名称 VARCHAR(30),
    调入工地名称 VARCHAR(30),
    调拨人 VARCHAR(50),
    提货人 VARCHAR(50),
    制单人 VARCHAR(50),
    备注 VARCHAR(100),
    单价 DOUBLE PRECISION,
    金额 DOUBLE PRECISION
);

CREATE INDEX ix_材料调拨表_编号 ON 材料调拨表 (编号);
CREATE INDEX ix_材料调拨表_调出工地名称日期 ON 材料调拨表 (调出工地名称, 日期);
CREATE INDEX ix_材料调拨表_调入工地名称日期 ON 材料调拨表 (调入工地名称, 日期);
CREATE INDEX ix_材料调拨表_品名规格 ON 材料调拨表 (品名, 规格);
