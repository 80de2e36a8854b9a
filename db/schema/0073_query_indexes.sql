-- The query panel lists bulk receipts and issues by day and entry, a page at
-- a time, within the user's sites and a period. Read in that order, the first
-- page stops after its twenty rows however many sites the user has and
-- however long the period; by (工地名称, 日期) alone every row of the period
-- would be sorted first.
CREATE INDEX ix_材料入库表_日期行ID ON 材料入库表 (日期, 行ID);
CREATE INDEX ix_材料出库表_日期行ID ON 材料出库表 (日期, 行ID);

-- The receipts' totals row sums 数量, 总量 and 金额 over the same sites and
-- period: with the sums in the index it is read from the index alone, not
-- from a table row per line scattered over the whole table.
CREATE INDEX ix_材料入库表_工地名称日期合计 ON 材料入库表 (工地名称, 日期, 数量, 总量, 金额);
