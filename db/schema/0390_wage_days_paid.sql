-- A day's pay is fixed when a document pays it: each wage row and each
-- settlement keeps the days it paid (计薪天数) and what a day of them cost
-- (计薪单价), so that a wage changed later prices the days nothing paid
-- yet, never those.
--
-- Rows stored before are filled from what they say. A wage row's day is
-- its 基本工资 (the employee's where it kept none) by its wage type (a
-- sheet line's own, a slip's the employee's): a sheet line paid its 天数,
-- a slip (or a line of no days) the days its pay towards the wage buys at
-- that day; where no rule prices the day, its 天数. What a day cost is
-- then that pay over those days. A settlement paid, at a day of its
-- 基本工资 by the employee's wage type, the days of its 出勤天数 that its
-- 已付金额 had not paid.
ALTER TABLE 工资表 ADD COLUMN 计薪天数 DOUBLE PRECISION;
ALTER TABLE 工资表 ADD COLUMN 计薪单价 DOUBLE PRECISION;
ALTER TABLE 员工工资结算表 ADD COLUMN 计薪天数 DOUBLE PRECISION;
ALTER TABLE 员工工资结算表 ADD COLUMN 计薪单价 DOUBLE PRECISION;

-- The base wage a day of the row is priced from.
UPDATE 工资表 SET 计薪单价 = COALESCE(NULLIF(基本工资, 0),
    (SELECT MIN(e.基本工资) FROM 员工表 e WHERE e.编号 = 工资表.员工编号),
    (SELECT MIN(e.基本工资) FROM 员工表 e
     WHERE 工资表.员工编号 IS NULL AND e.工种 = 工资表.类别 AND e.姓名 = 工资表.姓名
       AND (e.工地名称 = 工资表.工地名称 OR e.工地名称 IS NULL OR e.工地名称 = '')));

-- A day of it by the wage type.
UPDATE 工资表 SET 计薪单价 = CASE COALESCE(NULLIF(工资类型, ''),
    (SELECT MIN(e.工资类型) FROM 员工表 e WHERE e.编号 = 工资表.员工编号),
    (SELECT MIN(e.工资类型) FROM 员工表 e
     WHERE 工资表.员工编号 IS NULL AND e.工种 = 工资表.类别 AND e.姓名 = 工资表.姓名
       AND (e.工地名称 = 工资表.工地名称 OR e.工地名称 IS NULL OR e.工地名称 = '')))
    WHEN '日工资' THEN 计薪单价 WHEN '月工资' THEN 计薪单价 / 30 WHEN '年工资' THEN 计薪单价 / 365 END;

UPDATE 工资表 SET 计薪天数 = CASE
    WHEN COALESCE(工资类型, '') <> '' AND 天数 > 0 THEN 天数
    ELSE COALESCE((支取金额 + 借款归还 - COALESCE(奖金, 0) + COALESCE(扣款, 0)) / NULLIF(计薪单价, 0), 天数, 0) END;

UPDATE 工资表 SET 计薪单价 = CASE WHEN 计薪天数 > 0
    THEN (支取金额 + 借款归还 - COALESCE(奖金, 0) + COALESCE(扣款, 0)) / 计薪天数 END;

UPDATE 员工工资结算表 SET 计薪单价 = COALESCE(NULLIF(基本工资, 0),
    (SELECT MIN(e.基本工资) FROM 员工表 e WHERE e.编号 = 员工工资结算表.员工编号),
    (SELECT MIN(e.基本工资) FROM 员工表 e
     WHERE 员工工资结算表.员工编号 IS NULL AND e.工种 = 员工工资结算表.部门 AND e.姓名 = 员工工资结算表.姓名
       AND (e.工地名称 = 员工工资结算表.工地名称 OR e.工地名称 IS NULL OR e.工地名称 = '')));

UPDATE 员工工资结算表 SET 计薪单价 = CASE COALESCE(
    (SELECT MIN(e.工资类型) FROM 员工表 e WHERE e.编号 = 员工工资结算表.员工编号),
    (SELECT MIN(e.工资类型) FROM 员工表 e
     WHERE 员工工资结算表.员工编号 IS NULL AND e.工种 = 员工工资结算表.部门 AND e.姓名 = 员工工资结算表.姓名
       AND (e.工地名称 = 员工工资结算表.工地名称 OR e.工地名称 IS NULL OR e.工地名称 = '')))
    WHEN '日工资' THEN 计薪单价 WHEN '月工资' THEN 计薪单价 / 30 WHEN '年工资' THEN 计薪单价 / 365 END;

UPDATE 员工工资结算表 SET 计薪天数 = CASE
    WHEN 计薪单价 > 0 AND COALESCE(出勤天数, 0) - COALESCE(已付金额, 0) / 计薪单价 > 0
        THEN COALESCE(出勤天数, 0) - COALESCE(已付金额, 0) / 计薪单价
    WHEN 计薪单价 > 0 THEN 0
    ELSE COALESCE(出勤天数, 0) END;
