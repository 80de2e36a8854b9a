-- Bulk-material issues: material leaving a site store for a requisitioning
-- department, collected by a picker.
--
-- 材料出库表 is flat: one row per issue line, the header repeated on every
-- line, an issue is the set of rows sharing one 编号 (DC + yymmdd + serial).
-- 行ID keeps the lines in the order they were entered. An issue needs no
-- review: its rows exist only while it is effective. 数量 is read by other
-- windows beside 总量; the issue itself writes only 总量.
CREATE TABLE 材料出库表 (
    行ID @IDENTITY@,
    编号 VARCHAR(11) NOT NULL,
    日期 DATE,
    工地名称 VARCHAR(30),
    承包商名称 VARCHAR(50),
    品名 VARCHAR(80),
    规格 VARCHAR(80),
    总量 DOUBLE PRECISION,
    进度标志 VARCHAR(50),
    提货人姓名 VARCHAR(50),
    备注 VARCHAR(100),
    单位 VARCHAR(30),
    类别2 VARCHAR(50),
    制单人 VARCHAR(50),
    单价 DOUBLE PRECISION,
    金额 DOUBLE PRECISION,
    库房名称 VARCHAR(50),
    数量 DOUBLE PRECISION
);

CREATE INDEX ix_材料出库表_编号 ON 材料出库表 (编号);
CREATE INDEX ix_材料出库表_工地名称日期 ON 材料出库表 (工地名称, 日期);
CREATE INDEX ix_材料出库表_承包商名称 ON 材料出库表 (承包商名称);
CREATE INDEX ix_材料出库表_品名规格 ON 材料出库表 (品名, 规格);
