-- The query panel lists each item's rows by day and key, a page at a time,
-- within the user's sites and a period. Read in that order, the first page
-- stops after its rows however many sites and days the period holds; by
-- (工地名称, 日期) every row of the period would be sorted first. The bulk
-- receipts and issues have theirs already.
CREATE INDEX ix_大材直进直出表_日期行ID ON 大材直进直出表 (日期, 行ID);
CREATE INDEX ix_材料退库表_日期行ID ON 材料退库表 (日期, 行ID);
CREATE INDEX ix_零星材料入库表_日期行ID ON 零星材料入库表 (日期, 行ID);
CREATE INDEX ix_零星材料直进直出表_日期行ID ON 零星材料直进直出表 (日期, 行ID);
CREATE INDEX ix_零星材料出库表_日期行ID ON 零星材料出库表 (日期, 行ID);
CREATE INDEX ix_零星材料退库表_日期行ID ON 零星材料退库表 (日期, 行ID);
CREATE INDEX ix_工资表_日期行ID ON 工资表 (日期, 行ID);
CREATE INDEX ix_供应商帐目明细_日期行ID ON 供应商帐目明细 (日期, 行ID);
CREATE INDEX ix_租赁明细表_日期行ID ON 租赁明细表 (日期, 行ID);
CREATE INDEX ix_班组考勤表_日期编号 ON 班组考勤表 (日期, 编号);
CREATE INDEX ix_其它支出表_日期编号 ON 其它支出表 (日期, 编号);
CREATE INDEX ix_入帐表_日期编号 ON 入帐表 (日期, 编号);
CREATE INDEX ix_运力明细表_日期编号 ON 运力明细表 (日期, 编号);
CREATE INDEX ix_合同付款表_发生日期合同机器 ON 合同付款表 (发生日期, 合同编号, 机器编号);
