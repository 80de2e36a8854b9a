-- The usage of a site per material and day that the budget execution sets
-- beside the budget lines: issues, direct deliveries (0019, 0020) and
-- returns, effective or not. zl is the quantity, je the amount.
CREATE VIEW 大材出库视图 AS
SELECT 工地名称, 品名, 规格, 单位, 类别2, AVG(单价) AS dj, SUM(总量) AS zl, SUM(金额) AS je, 日期
FROM 材料出库表
GROUP BY 工地名称, 品名, 规格, 单位, 类别2, 日期;

CREATE VIEW 大材退库视图 AS
SELECT 工地名称, 品名, 规格, 单位, 类别2, SUM(总量) AS zl, SUM(金额) AS je, 日期
FROM 材料退库表
GROUP BY 工地名称, 品名, 规格, 单位, 类别2, 日期;

CREATE VIEW 零星材料出库视图 AS
SELECT 工地名称, 品名, 规格, 单位, 类别2, AVG(单价) AS dj, SUM(数量) AS zl, SUM(金额) AS je, 日期
FROM 零星材料出库表
GROUP BY 工地名称, 品名, 规格, 单位, 类别2, 日期;

CREATE VIEW 零星材料退库视图 AS
SELECT 工地名称, 品名, 规格, 单位, 类别2, SUM(数量) AS zl, SUM(金额) AS je, 日期
FROM 零星材料退库表
GROUP BY 工地名称, 品名, 规格, 单位, 类别2, 日期;
