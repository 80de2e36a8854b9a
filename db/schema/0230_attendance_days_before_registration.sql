-- Days typed on the day sheet by name alone, before the man was in the
-- register, become his where their site, department and name fit exactly
-- one employee (at the site or without a site): registering him now does
-- the same, and the month and year tables then show him on one line. A
-- row whose number would give him a second row of that day keeps none.
-- The accounts counted these rows for him already, by his names.
UPDATE 员工考勤表 SET 员工编号 = (
    SELECT MIN(e.编号) FROM 员工表 e
    WHERE e.工种 = 员工考勤表.部门 AND e.姓名 = 员工考勤表.姓名
      AND (e.工地名称 = 员工考勤表.工地名称 OR e.工地名称 IS NULL OR e.工地名称 = ''))
WHERE 员工编号 IS NULL
  AND 1 = (
    SELECT COUNT(*) FROM 员工表 e
    WHERE e.工种 = 员工考勤表.部门 AND e.姓名 = 员工考勤表.姓名
      AND (e.工地名称 = 员工考勤表.工地名称 OR e.工地名称 IS NULL OR e.工地名称 = ''))
  AND NOT EXISTS (
    SELECT 1 FROM 员工考勤表 d, 员工表 e
    WHERE d.日期 = 员工考勤表.日期 AND d.工地名称 = 员工考勤表.工地名称 AND d.员工编号 = e.编号
      AND e.工种 = 员工考勤表.部门 AND e.姓名 = 员工考勤表.姓名
      AND (e.工地名称 = 员工考勤表.工地名称 OR e.工地名称 IS NULL OR e.工地名称 = ''))
;
