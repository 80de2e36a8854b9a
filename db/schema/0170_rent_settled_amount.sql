-- What the settlements that took a rental line took of its rent: a later
-- settlement takes the line's rent since then, and deleting any one of
-- them gives back exactly its part, the one in the middle too. Lines
-- settled before keep only their 租金截止日期, and what was taken of them
-- is their rent to that day.
ALTER TABLE 租赁明细表 ADD COLUMN 已结租金 DOUBLE PRECISION;

-- Per settlement and line: the day the line was settled to before it, and
-- what it took of the line's rent. A mark stored before took an open line
-- (no day) and its rent to the settlement's 租金截止日期.
ALTER TABLE 供应商结算标记表 ADD COLUMN 原租金截止日期 DATE;
ALTER TABLE 供应商结算标记表 ADD COLUMN 所结租金 DOUBLE PRECISION;
