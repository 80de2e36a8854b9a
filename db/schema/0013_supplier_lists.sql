-- A supplier's vehicles and agreed prices. Both are numbered within their
-- supplier (1, then one above that supplier's highest), so a row is always
-- addressed by the number and the supplier together; the supplier's name
-- is never stored here.
CREATE TABLE 运输工具表 (
    编号 INTEGER NOT NULL,
    供应商编号 INTEGER NOT NULL,
    运输工具 VARCHAR(20),
    车牌号 VARCHAR(15),
    标准货载 DOUBLE PRECISION,
    运力平均单价 DOUBLE PRECISION,
    PRIMARY KEY (编号, 供应商编号)
);
CREATE INDEX ix_运输工具表_供应商车牌 ON 运输工具表 (供应商编号, 车牌号);

CREATE TABLE 材料价格表 (
    编号 INTEGER NOT NULL,
    供应商编号 INTEGER NOT NULL,
    品名 VARCHAR(30),
    规格 VARCHAR(30),
    单位平均价格 DOUBLE PRECISION,
    备注 VARCHAR(30),
    单位 VARCHAR(8),
    PRIMARY KEY (编号, 供应商编号)
);
CREATE INDEX ix_材料价格表_供应商品名规格 ON 材料价格表 (供应商编号, 品名, 规格);
