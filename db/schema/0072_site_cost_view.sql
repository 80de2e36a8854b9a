-- 工地成本汇总视图: what each site of the register has cost, earned and
-- still owes or is owed, one row per site, every figure a sum over the
-- site's rows (NULL where the site has none). The cost statistics read
-- their sheets from it (costs/cost_store.h), so the sheet of a site and the
-- site's row of the per-site list are the same figures.
--
-- Which rows count: material issues and returns, haulage, machinery rental
-- and depreciation whatever their state; receipts, direct deliveries,
-- expenses, wages, contract documents, receipts of money and supplier
-- payments only when effective (COALESCE(状态, 0) <> 0, the review kinds'
-- one predicate for documents with a 状态 flag, review/review_kinds.h).
-- The *hs* columns and dcrkje / lxrkje count only the suppliers marked for
-- cost statistics (核算标志). gdzczjje1 holds the closed stays at their
-- stored depreciation; a stay still open accrues to the server's today,
-- which a view cannot know: the reader adds it (assets/depreciation.h), and
-- gdzczjje2 stays 0. Rent of rented materials accrues to today as well and
-- is likewise added by the reader. gys应付je is the unpaid machinery rental
-- and haulage; gys已付je1 / gys已付je2 the effective supplier payments
-- without and with a purchase contract.
CREATE VIEW 工地成本汇总视图 AS
SELECT
    s.工地名称,
    (SELECT SUM(t.金额) FROM 材料入库表 t WHERE t.工地名称 = s.工地名称 AND COALESCE(t.状态, 0) <> 0 AND t.姓名 IN (SELECT 供应商名称 FROM 原材料供应商 WHERE COALESCE(核算标志, 0) <> 0)) AS dcrkje,
    (SELECT SUM(t.金额) FROM 大材直进直出表 t WHERE t.工地名称 = s.工地名称 AND COALESCE(t.状态, 0) <> 0) AS dczjje,
    (SELECT SUM(t.金额) FROM 大材直进直出表 t WHERE t.工地名称 = s.工地名称 AND COALESCE(t.状态, 0) <> 0 AND t.姓名 IN (SELECT 供应商名称 FROM 原材料供应商 WHERE COALESCE(核算标志, 0) <> 0)) AS dczjhsje,
    (SELECT SUM(t.金额) FROM 材料出库表 t WHERE t.工地名称 = s.工地名称) AS dcckje,
    (SELECT SUM(t.金额) FROM 材料退库表 t WHERE t.工地名称 = s.工地名称) AS dctkje,
    (SELECT SUM(t.金额) FROM 零星材料入库表 t WHERE t.工地名称 = s.工地名称 AND COALESCE(t.状态, 0) <> 0 AND t.姓名 IN (SELECT 供应商名称 FROM 原材料供应商 WHERE COALESCE(核算标志, 0) <> 0)) AS lxrkje,
    (SELECT SUM(t.金额) FROM 零星材料直进直出表 t WHERE t.工地名称 = s.工地名称 AND COALESCE(t.状态, 0) <> 0) AS lxzjje,
    (SELECT SUM(t.金额) FROM 零星材料直进直出表 t WHERE t.工地名称 = s.工地名称 AND COALESCE(t.状态, 0) <> 0 AND t.姓名 IN (SELECT 供应商名称 FROM 原材料供应商 WHERE COALESCE(核算标志, 0) <> 0)) AS lxzjhsje,
    (SELECT SUM(t.金额) FROM 零星材料出库表 t WHERE t.工地名称 = s.工地名称) AS lxckje,
    (SELECT SUM(t.金额) FROM 零星材料退库表 t WHERE t.工地名称 = s.工地名称) AS lxtkje,
    (SELECT SUM(t.金额) FROM 设备租赁表 t WHERE t.工地名称 = s.工地名称) AS zlsbje,
    (SELECT SUM(t.金额) FROM 合同付款表 t JOIN 合同表 c ON c.编号 = t.合同编号 WHERE c.工程名称 = s.工地名称 AND c.合同名称 = '分包合同' AND COALESCE(t.状态, 0) <> 0) AS fbhtfkje,
    (SELECT SUM(t.支取金额) FROM 工资表 t WHERE t.工地名称 = s.工地名称 AND COALESCE(t.状态, 0) <> 0) AS yggzje,
    (SELECT SUM(t.结算金额) FROM 员工工资结算表 t WHERE t.工地名称 = s.工地名称 AND COALESCE(t.状态, 0) <> 0) AS ygjsje,
    (SELECT SUM(t.折旧额) FROM 固定资产折旧表 t WHERE t.工地名称 = s.工地名称 AND t.出场日期 IS NOT NULL) AS gdzczjje1,
    CAST(0 AS DOUBLE PRECISION) AS gdzczjje2,
    (SELECT SUM(t.金额) FROM 运力明细表 t WHERE t.工地名称 = s.工地名称) AS ylje,
    (SELECT SUM(t.费用) FROM 其它支出表 t WHERE t.工地名称 = s.工地名称 AND COALESCE(t.状态, 0) <> 0) AS qtzcje,
    (SELECT SUM(t.金额) FROM 入帐表 t WHERE t.工地名称 = s.工地名称 AND COALESCE(t.状态, 0) <> 0 AND t.项目 = '工程付款') AS gcskje,
    (SELECT SUM(t.金额) FROM 合同付款表 t JOIN 合同表 c ON c.编号 = t.合同编号 WHERE c.工程名称 = s.工地名称 AND COALESCE(c.合同名称, '') <> '分包合同' AND COALESCE(t.状态, 0) <> 0) AS zbhtfkje,
    s.预算金额,
    (SELECT SUM(c.合同金额) FROM 合同表 c WHERE c.工程名称 = s.工地名称 AND c.合同名称 = '分包合同' AND COALESCE(c.状态, 0) <> 0) AS fbhtje,
    (SELECT SUM(t.金额) FROM 合同变更表 t JOIN 合同表 c ON c.编号 = t.合同编号 WHERE c.工程名称 = s.工地名称 AND c.合同名称 = '分包合同' AND t.变更性质 = '增加' AND COALESCE(t.状态, 0) <> 0) AS fbhtzxje,
    (SELECT SUM(t.金额) FROM 合同变更表 t JOIN 合同表 c ON c.编号 = t.合同编号 WHERE c.工程名称 = s.工地名称 AND c.合同名称 = '分包合同' AND t.变更性质 = '减少' AND COALESCE(t.状态, 0) <> 0) AS fbhtjxje,
    (SELECT SUM(t.金额) FROM 合同奖励表 t JOIN 合同表 c ON c.编号 = t.合同编号 WHERE c.工程名称 = s.工地名称 AND c.合同名称 = '分包合同' AND COALESCE(t.状态, 0) <> 0) AS fbhtjlje,
    (SELECT SUM(t.金额) FROM 合同索赔表 t JOIN 合同表 c ON c.编号 = t.合同编号 WHERE c.工程名称 = s.工地名称 AND c.合同名称 = '分包合同' AND COALESCE(t.状态, 0) <> 0) AS fbhtspje,
    (SELECT SUM(t.金额) FROM 材料入库表 t WHERE t.工地名称 = s.工地名称 AND COALESCE(t.状态, 0) <> 0 AND t.付款标志 = '未付') AS dcwfje,
    (SELECT SUM(t.金额) FROM 大材直进直出表 t WHERE t.工地名称 = s.工地名称 AND COALESCE(t.状态, 0) <> 0 AND t.付款标志 = '未付') AS dczjwfje,
    (SELECT SUM(t.金额) FROM 零星材料入库表 t WHERE t.工地名称 = s.工地名称 AND COALESCE(t.状态, 0) <> 0 AND t.付款标志 = '未付') AS lxwfje,
    (SELECT SUM(t.金额) FROM 零星材料直进直出表 t WHERE t.工地名称 = s.工地名称 AND COALESCE(t.状态, 0) <> 0 AND t.付款标志 = '未付') AS lxzjwfje,
    COALESCE((SELECT SUM(t.金额) FROM 设备租赁表 t WHERE t.工地名称 = s.工地名称 AND t.付款标志 = '未付'), 0)
    + COALESCE((SELECT SUM(t.金额) FROM 运力明细表 t WHERE t.工地名称 = s.工地名称 AND COALESCE(t.付款标志, 0) = 0), 0) AS gys应付je,
    (SELECT SUM(t.支取金额) FROM 供应商帐目明细 t WHERE t.工地名称 = s.工地名称 AND COALESCE(t.状态, 0) <> 0 AND COALESCE(t.合同编号, '') = '') AS gys已付je1,
    (SELECT SUM(t.支取金额) FROM 供应商帐目明细 t WHERE t.工地名称 = s.工地名称 AND COALESCE(t.状态, 0) <> 0 AND COALESCE(t.合同编号, '') <> '') AS gys已付je2,
    (SELECT SUM(t.支取金额) FROM 供应商帐目明细 t WHERE t.工地名称 = s.工地名称 AND COALESCE(t.状态, 0) <> 0 AND t.姓名 IN (SELECT 供应商名称 FROM 原材料供应商 WHERE COALESCE(核算标志, 0) <> 0)) AS gyshsfkje,
    (SELECT SUM(c.合同金额) FROM 合同表 c WHERE c.工程名称 = s.工地名称 AND COALESCE(c.合同名称, '') <> '分包合同' AND COALESCE(c.状态, 0) <> 0) AS zbhtje,
    (SELECT SUM(t.金额) FROM 合同变更表 t JOIN 合同表 c ON c.编号 = t.合同编号 WHERE c.工程名称 = s.工地名称 AND COALESCE(c.合同名称, '') <> '分包合同' AND t.变更性质 = '增加' AND COALESCE(t.状态, 0) <> 0) AS zbhtzxje,
    (SELECT SUM(t.金额) FROM 合同奖励表 t JOIN 合同表 c ON c.编号 = t.合同编号 WHERE c.工程名称 = s.工地名称 AND COALESCE(c.合同名称, '') <> '分包合同' AND COALESCE(t.状态, 0) <> 0) AS zbhtjlje,
    (SELECT SUM(t.金额) FROM 合同变更表 t JOIN 合同表 c ON c.编号 = t.合同编号 WHERE c.工程名称 = s.工地名称 AND COALESCE(c.合同名称, '') <> '分包合同' AND t.变更性质 = '减少' AND COALESCE(t.状态, 0) <> 0) AS zbhtjxje,
    (SELECT SUM(t.金额) FROM 合同索赔表 t JOIN 合同表 c ON c.编号 = t.合同编号 WHERE c.工程名称 = s.工地名称 AND COALESCE(c.合同名称, '') <> '分包合同' AND COALESCE(t.状态, 0) <> 0) AS zbhtspje
FROM 工地名称 s;
