-- A day's pay is fixed when a document pays it: each wage row and each
-- settlement keeps the days it paid (计薪天数) and what a day of them cost
-- (计薪单价), so that a wage changed later prices the days nothing paid
-- yet, never those.
--
-- Rows stored before are filled from what they say (0391).
ALTER TABLE 工资表 ADD COLUMN 计薪天数 DOUBLE PRECISION;
ALTER TABLE 工资表 ADD COLUMN 计薪单价 DOUBLE PRECISION;
ALTER TABLE 员工工资结算表 ADD COLUMN 计薪天数 DOUBLE PRECISION;
ALTER TABLE 员工工资结算表 ADD COLUMN 计薪单价 DOUBLE PRECISION;

