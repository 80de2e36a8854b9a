-- 工地成本汇总视图 again, with the same columns and figures, but each table
-- read once for a site: the earlier form summed 材料入库表, the direct
-- deliveries, the contract tables and the supplier payments two or three
-- times, once a column. Now each table gives one row per site (k names the
-- table) with its conditional sums in a, b, c, d, and the row of a site
-- picks each column from its table's row. The rows of a site are one
-- partition, not a group: a read by 工地名称 then reaches every table's own
-- WHERE (SQLite pushes a condition through a partition and a union, not
-- through a group over a union), so a site's row reads only its lines.
--
-- Which rows count is unchanged: material issues and returns, haulage,
-- machinery rental and depreciation whatever their state; the rest only when
-- effective (COALESCE(状态, 0) <> 0); the *hs* columns and dcrkje / lxrkje
-- only for the suppliers marked for cost statistics (核算标志); sub-contracts
-- are the contracts named '分包合同', main contracts every other.
-- gdzczjje2 stays 0 and the reader adds the open stays and the rent of
-- rented materials, which accrue to the server's today.
DROP VIEW 工地成本汇总视图;

CREATE VIEW 工地成本汇总视图 AS
SELECT DISTINCT
    工地名称,
    SUM(CASE WHEN k = 'dcrk' THEN a END) OVER site AS dcrkje,
    SUM(CASE WHEN k = 'dczj' THEN a END) OVER site AS dczjje,
    SUM(CASE WHEN k = 'dczj' THEN b END) OVER site AS dczjhsje,
    SUM(CASE WHEN k = 'dcck' THEN a END) OVER site AS dcckje,
    SUM(CASE WHEN k = 'dctk' THEN a END) OVER site AS dctkje,
    SUM(CASE WHEN k = 'lxrk' THEN a END) OVER site AS lxrkje,
    SUM(CASE WHEN k = 'lxzj' THEN a END) OVER site AS lxzjje,
    SUM(CASE WHEN k = 'lxzj' THEN b END) OVER site AS lxzjhsje,
    SUM(CASE WHEN k = 'lxck' THEN a END) OVER site AS lxckje,
    SUM(CASE WHEN k = 'lxtk' THEN a END) OVER site AS lxtkje,
    SUM(CASE WHEN k = 'zlsb' THEN a END) OVER site AS zlsbje,
    SUM(CASE WHEN k = 'htfk' THEN a END) OVER site AS fbhtfkje,
    SUM(CASE WHEN k = 'gz' THEN a END) OVER site AS yggzje,
    SUM(CASE WHEN k = 'gzjs' THEN a END) OVER site AS ygjsje,
    SUM(CASE WHEN k = 'zj' THEN a END) OVER site AS gdzczjje1,
    CAST(0 AS DOUBLE PRECISION) AS gdzczjje2,
    SUM(CASE WHEN k = 'yl' THEN a END) OVER site AS ylje,
    SUM(CASE WHEN k = 'qtzc' THEN a END) OVER site AS qtzcje,
    SUM(CASE WHEN k = 'rz' THEN a END) OVER site AS gcskje,
    SUM(CASE WHEN k = 'htfk' THEN b END) OVER site AS zbhtfkje,
    SUM(CASE WHEN k = 'site' THEN a END) OVER site AS 预算金额,
    SUM(CASE WHEN k = 'ht' THEN a END) OVER site AS fbhtje,
    SUM(CASE WHEN k = 'htbg' THEN a END) OVER site AS fbhtzxje,
    SUM(CASE WHEN k = 'htbg' THEN b END) OVER site AS fbhtjxje,
    SUM(CASE WHEN k = 'htjl' THEN a END) OVER site AS fbhtjlje,
    SUM(CASE WHEN k = 'htsp' THEN a END) OVER site AS fbhtspje,
    SUM(CASE WHEN k = 'dcrk' THEN b END) OVER site AS dcwfje,
    SUM(CASE WHEN k = 'dczj' THEN c END) OVER site AS dczjwfje,
    SUM(CASE WHEN k = 'lxrk' THEN b END) OVER site AS lxwfje,
    SUM(CASE WHEN k = 'lxzj' THEN c END) OVER site AS lxzjwfje,
    COALESCE(SUM(CASE WHEN k = 'zlsb' THEN b END) OVER site, 0) + COALESCE(SUM(CASE WHEN k = 'yl' THEN b END) OVER site, 0) AS gys应付je,
    SUM(CASE WHEN k = 'gysfk' THEN a END) OVER site AS gys已付je1,
    SUM(CASE WHEN k = 'gysfk' THEN b END) OVER site AS gys已付je2,
    SUM(CASE WHEN k = 'gysfk' THEN c END) OVER site AS gyshsfkje,
    SUM(CASE WHEN k = 'ht' THEN b END) OVER site AS zbhtje,
    SUM(CASE WHEN k = 'htbg' THEN c END) OVER site AS zbhtzxje,
    SUM(CASE WHEN k = 'htjl' THEN b END) OVER site AS zbhtjlje,
    SUM(CASE WHEN k = 'htbg' THEN d END) OVER site AS zbhtjxje,
    SUM(CASE WHEN k = 'htsp' THEN b END) OVER site AS zbhtspje
FROM (
    SELECT 工地名称, 'site' AS k, SUM(预算金额) AS a, CAST(NULL AS DOUBLE PRECISION) AS b,
           CAST(NULL AS DOUBLE PRECISION) AS c, CAST(NULL AS DOUBLE PRECISION) AS d
    FROM 工地名称 GROUP BY 工地名称
    UNION ALL
    SELECT 工地名称, 'dcrk',
           SUM(CASE WHEN COALESCE(状态, 0) <> 0 AND 姓名 IN (SELECT 供应商名称 FROM 原材料供应商 WHERE COALESCE(核算标志, 0) <> 0) THEN 金额 END),
           SUM(CASE WHEN COALESCE(状态, 0) <> 0 AND 付款标志 = '未付' THEN 金额 END), NULL, NULL
    FROM 材料入库表 GROUP BY 工地名称
    UNION ALL
    SELECT 工地名称, 'dczj',
           SUM(CASE WHEN COALESCE(状态, 0) <> 0 THEN 金额 END),
           SUM(CASE WHEN COALESCE(状态, 0) <> 0 AND 姓名 IN (SELECT 供应商名称 FROM 原材料供应商 WHERE COALESCE(核算标志, 0) <> 0) THEN 金额 END),
           SUM(CASE WHEN COALESCE(状态, 0) <> 0 AND 付款标志 = '未付' THEN 金额 END), NULL
    FROM 大材直进直出表 GROUP BY 工地名称
    UNION ALL
    SELECT 工地名称, 'dcck', SUM(金额), NULL, NULL, NULL FROM 材料出库表 GROUP BY 工地名称
    UNION ALL
    SELECT 工地名称, 'dctk', SUM(金额), NULL, NULL, NULL FROM 材料退库表 GROUP BY 工地名称
    UNION ALL
    SELECT 工地名称, 'lxrk',
           SUM(CASE WHEN COALESCE(状态, 0) <> 0 AND 姓名 IN (SELECT 供应商名称 FROM 原材料供应商 WHERE COALESCE(核算标志, 0) <> 0) THEN 金额 END),
           SUM(CASE WHEN COALESCE(状态, 0) <> 0 AND 付款标志 = '未付' THEN 金额 END), NULL, NULL
    FROM 零星材料入库表 GROUP BY 工地名称
    UNION ALL
    SELECT 工地名称, 'lxzj',
           SUM(CASE WHEN COALESCE(状态, 0) <> 0 THEN 金额 END),
           SUM(CASE WHEN COALESCE(状态, 0) <> 0 AND 姓名 IN (SELECT 供应商名称 FROM 原材料供应商 WHERE COALESCE(核算标志, 0) <> 0) THEN 金额 END),
           SUM(CASE WHEN COALESCE(状态, 0) <> 0 AND 付款标志 = '未付' THEN 金额 END), NULL
    FROM 零星材料直进直出表 GROUP BY 工地名称
    UNION ALL
    SELECT 工地名称, 'lxck', SUM(金额), NULL, NULL, NULL FROM 零星材料出库表 GROUP BY 工地名称
    UNION ALL
    SELECT 工地名称, 'lxtk', SUM(金额), NULL, NULL, NULL FROM 零星材料退库表 GROUP BY 工地名称
    UNION ALL
    SELECT 工地名称, 'zlsb', SUM(金额), SUM(CASE WHEN 付款标志 = '未付' THEN 金额 END), NULL, NULL
    FROM 设备租赁表 GROUP BY 工地名称
    UNION ALL
    SELECT 工地名称, 'yl', SUM(金额), SUM(CASE WHEN COALESCE(付款标志, 0) = 0 THEN 金额 END), NULL, NULL
    FROM 运力明细表 GROUP BY 工地名称
    UNION ALL
    SELECT 工地名称, 'gz', SUM(支取金额), NULL, NULL, NULL FROM 工资表 WHERE COALESCE(状态, 0) <> 0 GROUP BY 工地名称
    UNION ALL
    SELECT 工地名称, 'gzjs', SUM(结算金额), NULL, NULL, NULL FROM 员工工资结算表 WHERE COALESCE(状态, 0) <> 0 GROUP BY 工地名称
    UNION ALL
    SELECT 工地名称, 'zj', SUM(折旧额), NULL, NULL, NULL FROM 固定资产折旧表 WHERE 出场日期 IS NOT NULL GROUP BY 工地名称
    UNION ALL
    SELECT 工地名称, 'qtzc', SUM(费用), NULL, NULL, NULL FROM 其它支出表 WHERE COALESCE(状态, 0) <> 0 GROUP BY 工地名称
    UNION ALL
    SELECT 工地名称, 'rz', SUM(金额), NULL, NULL, NULL FROM 入帐表
    WHERE COALESCE(状态, 0) <> 0 AND 项目 = '工程付款' GROUP BY 工地名称
    UNION ALL
    SELECT 工地名称, 'gysfk',
           SUM(CASE WHEN COALESCE(合同编号, '') = '' THEN 支取金额 END),
           SUM(CASE WHEN COALESCE(合同编号, '') <> '' THEN 支取金额 END),
           SUM(CASE WHEN 姓名 IN (SELECT 供应商名称 FROM 原材料供应商 WHERE COALESCE(核算标志, 0) <> 0) THEN 支取金额 END), NULL
    FROM 供应商帐目明细 WHERE COALESCE(状态, 0) <> 0 GROUP BY 工地名称
    UNION ALL
    SELECT 工程名称, 'ht',
           SUM(CASE WHEN 合同名称 = '分包合同' THEN 合同金额 END),
           SUM(CASE WHEN COALESCE(合同名称, '') <> '分包合同' THEN 合同金额 END), NULL, NULL
    FROM 合同表 WHERE COALESCE(状态, 0) <> 0 GROUP BY 工程名称
    UNION ALL
    SELECT c.工程名称, 'htfk',
           SUM(CASE WHEN c.合同名称 = '分包合同' THEN t.金额 END),
           SUM(CASE WHEN COALESCE(c.合同名称, '') <> '分包合同' THEN t.金额 END), NULL, NULL
    FROM 合同付款表 t JOIN 合同表 c ON c.编号 = t.合同编号 WHERE COALESCE(t.状态, 0) <> 0 GROUP BY c.工程名称
    UNION ALL
    SELECT c.工程名称, 'htbg',
           SUM(CASE WHEN c.合同名称 = '分包合同' AND t.变更性质 = '增加' THEN t.金额 END),
           SUM(CASE WHEN c.合同名称 = '分包合同' AND t.变更性质 = '减少' THEN t.金额 END),
           SUM(CASE WHEN COALESCE(c.合同名称, '') <> '分包合同' AND t.变更性质 = '增加' THEN t.金额 END),
           SUM(CASE WHEN COALESCE(c.合同名称, '') <> '分包合同' AND t.变更性质 = '减少' THEN t.金额 END)
    FROM 合同变更表 t JOIN 合同表 c ON c.编号 = t.合同编号 WHERE COALESCE(t.状态, 0) <> 0 GROUP BY c.工程名称
    UNION ALL
    SELECT c.工程名称, 'htjl',
           SUM(CASE WHEN c.合同名称 = '分包合同' THEN t.金额 END),
           SUM(CASE WHEN COALESCE(c.合同名称, '') <> '分包合同' THEN t.金额 END), NULL, NULL
    FROM 合同奖励表 t JOIN 合同表 c ON c.编号 = t.合同编号 WHERE COALESCE(t.状态, 0) <> 0 GROUP BY c.工程名称
    UNION ALL
    SELECT c.工程名称, 'htsp',
           SUM(CASE WHEN c.合同名称 = '分包合同' THEN t.金额 END),
           SUM(CASE WHEN COALESCE(c.合同名称, '') <> '分包合同' THEN t.金额 END), NULL, NULL
    FROM 合同索赔表 t JOIN 合同表 c ON c.编号 = t.合同编号 WHERE COALESCE(t.状态, 0) <> 0 GROUP BY c.工程名称
) AS figures
WHERE 工地名称 IN (SELECT 工地名称 FROM 工地名称)
WINDOW site AS (PARTITION BY 工地名称);
