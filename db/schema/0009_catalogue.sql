-- One counted material of a stocktake: the header (number, date, class,
-- counter, maker, remark, store) is repeated on every line. A stocktake takes
-- effect on stock when it is saved and is never changed afterwards; its lines
-- are the rows with its number, in 行ID order. 原数量 is the book quantity
-- the line showed when it was entered, 现数量 the counted one.
CREATE TABLE 盘点表 (
    行ID @IDENTITY@,
    编号 VARCHAR(11) NOT NULL,
    日期 DATE,
    类别 VARCHAR(30),
    品名 VARCHAR(80),
    规格 VARCHAR(80),
    单位 VARCHAR(30),
    原数量 DOUBLE PRECISION,
    现数量 DOUBLE PRECISION,
    盘点人 VARCHAR(30),
    制单人 VARCHAR(50),
    备注 VARCHAR(100),
    库房名称 VARCHAR(50)
);

CREATE INDEX ix_盘点表_编号 ON 盘点表 (编号);
-- The finder lists stocktakes by date within the user's stores.
CREATE INDEX ix_盘点表_库房日期 ON 盘点表 (库房名称, 日期);
-- The movement ledger reads a material's counts in one store.
CREATE INDEX ix_盘点表_品名规格库房 ON 盘点表 (品名, 规格, 库房名称);

