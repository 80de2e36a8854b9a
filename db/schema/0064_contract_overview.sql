-- A sub-contract may name its work as one item with a quantity and a price
-- of its own; the sub-contractor's account shows them beside the contract.
-- No window writes them yet, so they stay empty unless the data brings them.
ALTER TABLE 合同表 ADD COLUMN 分包项目 VARCHAR(50);
ALTER TABLE 合同表 ADD COLUMN 总量 DOUBLE PRECISION;
ALTER TABLE 合同表 ADD COLUMN 单价 DOUBLE PRECISION;
