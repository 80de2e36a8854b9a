-- The days each wage row and settlement stored before paid, and a day's
-- price of them, from what the rows say. A wage row's day is its 基本工资
-- (the employee's where it kept none) by its wage type (a sheet line's
-- own, a slip's the employee's): a sheet line paid its 天数, a slip (or a
-- line of no days) the days its pay towards the wage buys at that day;
-- where no rule prices the day, its 天数. What a day cost is then that pay
-- over those days. A settlement paid, at a day of its 基本工资 by the
-- employee's wage type, the days of its 出勤天数 that its 已付金额 had not
-- paid. Rows filled already keep their days.

-- The base wage a day of a row is priced from, for now in 计薪单价.
UPDATE 工资表 SET 计薪单价 = COALESCE(NULLIF(基本工资, 0),
    (SELECT MIN(e.基本工资) FROM 员工表 e WHERE e.编号 = 工资表.员工编号),
    (SELECT MIN(e.基本工资) FROM 员工表 e
     WHERE 工资表.员工编号 IS NULL AND e.工种 = 工资表.类别 AND e.姓名 = 工资表.姓名
       AND (e.工地名称 = 工资表.工地名称 OR e.工地名称 IS NULL OR e.工地名称 = '')))
WHERE 计薪天数 IS NULL;

-- A day of it by the wage type; none where no rule prices a day.
UPDATE 工资表 SET 计薪单价 = CASE COALESCE(NULLIF(工资类型, ''),
    (SELECT MIN(e.工资类型) FROM 员工表 e WHERE e.编号 = 工资表.员工编号),
    (SELECT MIN(e.工资类型) FROM 员工表 e
     WHERE 工资表.员工编号 IS NULL AND e.工种 = 工资表.类别 AND e.姓名 = 工资表.姓名
       AND (e.工地名称 = 工资表.工地名称 OR e.工地名称 IS NULL OR e.工地名称 = '')))
    WHEN '日工资' THEN 计薪单价 WHEN '月工资' THEN 计薪单价 / 30 WHEN '年工资' THEN 计薪单价 / 365 END
WHERE 计薪天数 IS NULL;

-- The days it paid.
UPDATE 工资表 SET 计薪天数 = CASE
    WHEN COALESCE(工资类型, '') <> '' AND 天数 > 0 THEN 天数
    ELSE COALESCE((支取金额 + 借款归还 - COALESCE(奖金, 0) + COALESCE(扣款, 0)) / NULLIF(计薪单价, 0), 天数, 0) END
WHERE 计薪天数 IS NULL;

-- What a day of them cost: its pay towards the wage over them, as the
-- program keeps it for the rows it writes.
UPDATE 工资表 SET 计薪单价 = (支取金额 + 借款归还 - COALESCE(奖金, 0) + COALESCE(扣款, 0)) / 计薪天数 WHERE 计薪天数 > 0;

UPDATE 员工工资结算表 SET 计薪单价 = COALESCE(NULLIF(基本工资, 0),
    (SELECT MIN(e.基本工资) FROM 员工表 e WHERE e.编号 = 员工工资结算表.员工编号),
    (SELECT MIN(e.基本工资) FROM 员工表 e
     WHERE 员工工资结算表.员工编号 IS NULL AND e.工种 = 员工工资结算表.部门 AND e.姓名 = 员工工资结算表.姓名
       AND (e.工地名称 = 员工工资结算表.工地名称 OR e.工地名称 IS NULL OR e.工地名称 = '')))
WHERE 计薪天数 IS NULL;

UPDATE 员工工资结算表 SET 计薪单价 = CASE COALESCE(
    (SELECT MIN(e.工资类型) FROM 员工表 e WHERE e.编号 = 员工工资结算表.员工编号),
    (SELECT MIN(e.工资类型) FROM 员工表 e
     WHERE 员工工资结算表.员工编号 IS NULL AND e.工种 = 员工工资结算表.部门 AND e.姓名 = 员工工资结算表.姓名
       AND (e.工地名称 = 员工工资结算表.工地名称 OR e.工地名称 IS NULL OR e.工地名称 = '')))
    WHEN '日工资' THEN 计薪单价 WHEN '月工资' THEN 计薪单价 / 30 WHEN '年工资' THEN 计薪单价 / 365 END
WHERE 计薪天数 IS NULL;

UPDATE 员工工资结算表 SET 计薪天数 = CASE
    WHEN 计薪单价 > 0 AND COALESCE(出勤天数, 0) - COALESCE(已付金额, 0) / 计薪单价 > 0
        THEN COALESCE(出勤天数, 0) - COALESCE(已付金额, 0) / 计薪单价
    WHEN 计薪单价 > 0 THEN 0
    ELSE COALESCE(出勤天数, 0) END
WHERE 计薪天数 IS NULL;
