-- The settlement query and the detail report list by site and settlement
-- date; the review windows by state within the user's sites.
CREATE INDEX ix_供应商结算表_工地名称结算日期 ON 供应商结算表 (工地名称, 结算日期);
CREATE INDEX ix_供应商结算表_审核状态工地名称 ON 供应商结算表 (审核状态, 工地名称);
-- Deleting a settlement asks whether a later one marked the same row again.
CREATE INDEX ix_供应商结算标记表_表名行键 ON 供应商结算标记表 (表名, 行键);
