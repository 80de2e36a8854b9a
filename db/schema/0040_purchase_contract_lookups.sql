-- The purchase contract query reads every receipt, direct delivery and
-- settlement booked on one contract by its number.
CREATE INDEX ix_零星材料入库表_合同编号 ON 零星材料入库表 (合同编号);
CREATE INDEX ix_大材直进直出表_合同编号 ON 大材直进直出表 (合同编号);
CREATE INDEX ix_零星材料直进直出表_合同编号 ON 零星材料直进直出表 (合同编号);
CREATE INDEX ix_供应商结算表_合同编号 ON 供应商结算表 (合同编号);
