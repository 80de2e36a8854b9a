-- An attendance row names its employee by number, as the documents that
-- pay him do: a rename, a move or a namesake added later must not take his
-- settled days from him. Rows stored before get the number where their
-- site, department and name match exactly one employee (at the site or
-- without a site) and stay NULL otherwise: those are still found by name.
-- One person-day per number as well as per name, so a row stored under an
-- old name and one under the new cannot both count for one day.
ALTER TABLE 员工考勤表 ADD COLUMN 员工编号 VARCHAR(20);

UPDATE 员工考勤表 SET 员工编号 = (
    SELECT MIN(e.编号) FROM 员工表 e
    WHERE e.工种 = 员工考勤表.部门 AND e.姓名 = 员工考勤表.姓名
      AND (e.工地名称 = 员工考勤表.工地名称 OR e.工地名称 IS NULL OR e.工地名称 = ''))
WHERE 1 = (
    SELECT COUNT(*) FROM 员工表 e
    WHERE e.工种 = 员工考勤表.部门 AND e.姓名 = 员工考勤表.姓名
      AND (e.工地名称 = 员工考勤表.工地名称 OR e.工地名称 IS NULL OR e.工地名称 = ''));

CREATE INDEX ix_员工考勤表_员工编号 ON 员工考勤表 (员工编号, 工地名称, 日期);
CREATE UNIQUE INDEX ux_员工考勤表_日期工地员工 ON 员工考勤表 (日期, 工地名称, 员工编号);
