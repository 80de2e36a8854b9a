-- A purchase-contract settlement also records the contract it closed and
-- the actual figures each contract line had before it, so that deleting the
-- settlement gives back exactly those values.
ALTER TABLE 供应商结算标记表 ADD COLUMN 原实际数量 DOUBLE PRECISION;
ALTER TABLE 供应商结算标记表 ADD COLUMN 原实际单价 DOUBLE PRECISION;
ALTER TABLE 供应商结算标记表 ADD COLUMN 原实际金额 DOUBLE PRECISION;
-- The settlement window's contract choice and the settle read a contract's
-- deliveries and payments by contract number.
CREATE INDEX ix_大材直进直出表_合同结算 ON 大材直进直出表 (合同编号);
CREATE INDEX ix_零星材料入库表_合同结算 ON 零星材料入库表 (合同编号);
CREATE INDEX ix_零星材料直进直出表_合同结算 ON 零星材料直进直出表 (合同编号);
