-- A subject's name is unique within its kind: documents name their subject
-- by it, and two workstations adding the same name at once must not both
-- succeed.
CREATE UNIQUE INDEX ux_综合项目表_类别名称 ON 综合项目表 (类别, 名称);
