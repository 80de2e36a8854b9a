-- Sums of the bulk direct deliveries per material and day, effective or not;
-- the site summary and the budget execution group it further.
CREATE VIEW 大材直进直出视图 AS
SELECT 工地名称, 品名, 规格, 单位, 类别2, AVG(单价) AS dj, SUM(总量) AS zl, SUM(金额) AS je, 日期
FROM 大材直进直出表
GROUP BY 工地名称, 品名, 规格, 单位, 类别2, 日期;
