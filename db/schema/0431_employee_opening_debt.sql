-- What an employee owed when the register took him: the debt the import
-- read from its sheet, 0 for one the register adds. Later documents move
-- 欠款金额 and never this, so his loan and repayment rows can start from it.
-- Employees registered before it was kept have none (NULL): what they owed
-- then is not known, and nothing here guesses it.
ALTER TABLE 员工表 ADD COLUMN 期初欠款 DOUBLE PRECISION;
