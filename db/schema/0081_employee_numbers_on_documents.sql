-- Every document that charges or pays an employee keeps his number beside
-- the name it shows: the debt, the wage and the settlement readers find him
-- by it, so a namesake added later or a rename does not lose him. Rows
-- written before the column existed get the number where their site, trade
-- and name match exactly one employee (at the site or without a site) and
-- stay NULL otherwise: those are still found by name, as before.
ALTER TABLE 借款表 ADD COLUMN 员工编号 VARCHAR(20);
ALTER TABLE 还款表 ADD COLUMN 员工编号 VARCHAR(20);
ALTER TABLE 罚款表 ADD COLUMN 员工编号 VARCHAR(20);
ALTER TABLE 工资表 ADD COLUMN 员工编号 VARCHAR(20);
ALTER TABLE 员工工资结算表 ADD COLUMN 员工编号 VARCHAR(20);

UPDATE 借款表 SET 员工编号 = (
    SELECT MIN(e.编号) FROM 员工表 e
    WHERE e.工种 = 借款表.部门 AND e.姓名 = 借款表.借款人
      AND (e.工地名称 = 借款表.工地名称 OR e.工地名称 IS NULL OR e.工地名称 = ''))
WHERE 借款类别 = '借出' AND 1 = (
    SELECT COUNT(*) FROM 员工表 e
    WHERE e.工种 = 借款表.部门 AND e.姓名 = 借款表.借款人
      AND (e.工地名称 = 借款表.工地名称 OR e.工地名称 IS NULL OR e.工地名称 = ''));

UPDATE 还款表 SET 员工编号 = (
    SELECT MIN(e.编号) FROM 员工表 e
    WHERE e.工种 = 还款表.部门 AND e.姓名 = 还款表.还款人
      AND (e.工地名称 = 还款表.工地名称 OR e.工地名称 IS NULL OR e.工地名称 = ''))
WHERE 还款类别 = '收入' AND 1 = (
    SELECT COUNT(*) FROM 员工表 e
    WHERE e.工种 = 还款表.部门 AND e.姓名 = 还款表.还款人
      AND (e.工地名称 = 还款表.工地名称 OR e.工地名称 IS NULL OR e.工地名称 = ''));

UPDATE 罚款表 SET 员工编号 = (
    SELECT MIN(e.编号) FROM 员工表 e
    WHERE e.工种 = 罚款表.部门 AND e.姓名 = 罚款表.姓名
      AND (e.工地名称 = 罚款表.工地名称 OR e.工地名称 IS NULL OR e.工地名称 = ''))
WHERE 1 = (
    SELECT COUNT(*) FROM 员工表 e
    WHERE e.工种 = 罚款表.部门 AND e.姓名 = 罚款表.姓名
      AND (e.工地名称 = 罚款表.工地名称 OR e.工地名称 IS NULL OR e.工地名称 = ''));

UPDATE 工资表 SET 员工编号 = (
    SELECT MIN(e.编号) FROM 员工表 e
    WHERE e.工种 = 工资表.类别 AND e.姓名 = 工资表.姓名
      AND (e.工地名称 = 工资表.工地名称 OR e.工地名称 IS NULL OR e.工地名称 = ''))
WHERE 1 = (
    SELECT COUNT(*) FROM 员工表 e
    WHERE e.工种 = 工资表.类别 AND e.姓名 = 工资表.姓名
      AND (e.工地名称 = 工资表.工地名称 OR e.工地名称 IS NULL OR e.工地名称 = ''));

UPDATE 员工工资结算表 SET 员工编号 = (
    SELECT MIN(e.编号) FROM 员工表 e
    WHERE e.工种 = 员工工资结算表.部门 AND e.姓名 = 员工工资结算表.姓名
      AND (e.工地名称 = 员工工资结算表.工地名称 OR e.工地名称 IS NULL OR e.工地名称 = ''))
WHERE 1 = (
    SELECT COUNT(*) FROM 员工表 e
    WHERE e.工种 = 员工工资结算表.部门 AND e.姓名 = 员工工资结算表.姓名
      AND (e.工地名称 = 员工工资结算表.工地名称 OR e.工地名称 IS NULL OR e.工地名称 = ''));

CREATE INDEX ix_借款表_员工编号 ON 借款表 (员工编号);
CREATE INDEX ix_还款表_员工编号 ON 还款表 (员工编号);
CREATE INDEX ix_罚款表_员工编号 ON 罚款表 (员工编号);
CREATE INDEX ix_工资表_员工编号 ON 工资表 (员工编号);
CREATE INDEX ix_员工工资结算表_员工编号 ON 员工工资结算表 (员工编号);
