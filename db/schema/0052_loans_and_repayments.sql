-- Loans and repayments are one row per number; the review window reads a
-- document's rows in 行ID order, which only has to exist here.
ALTER TABLE 借款表 ADD COLUMN 行ID INTEGER;
ALTER TABLE 还款表 ADD COLUMN 行ID INTEGER;
