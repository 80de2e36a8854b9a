-- Whether a settlement counted its days from the attendance of its period
-- (1) or was given them typed, its period holding no attendance at its
-- save (0). Only the first holds its period's attendance to its days: a
-- daily sheet entered later for a period settled on typed days changes
-- nothing it paid. Settlements stored before are read the same way from
-- the attendance their period holds now.
ALTER TABLE 员工工资结算表 ADD COLUMN 按考勤天数 INTEGER;

UPDATE 员工工资结算表 SET 按考勤天数 = CASE WHEN EXISTS (
    SELECT 1 FROM 员工考勤表 a
    WHERE a.工地名称 = 员工工资结算表.工地名称 AND a.部门 = 员工工资结算表.部门 AND a.姓名 = 员工工资结算表.姓名
      AND a.日期 <= 员工工资结算表.结算日期
      AND a.日期 > COALESCE((
          SELECT MAX(p.结算日期) FROM 员工工资结算表 p
          WHERE p.工地名称 = 员工工资结算表.工地名称 AND p.部门 = 员工工资结算表.部门 AND p.姓名 = 员工工资结算表.姓名
            AND p.结算日期 < 员工工资结算表.结算日期
            AND COALESCE(p.审核状态, '') <> '未通过' AND COALESCE(p.审核状态2, '') <> '未通过'), '2000-01-01'))
    THEN 1 ELSE 0 END;
