-- A subject's name is unique within its kind: documents name their subject
-- by it, and two workstations adding the same name at once must not both
-- succeed.
CREATE UNIQUE INDEX ux_综合项目表_类别名称 ON 综合项目表 (类别, 名称);

-- Other expenses and receipts are one row per number; the review window
-- reads a document's rows in 行ID order, which only has to exist here.
ALTER TABLE 其它支出表 ADD COLUMN 行ID INTEGER;
ALTER TABLE 入帐表 ADD COLUMN 行ID INTEGER;
