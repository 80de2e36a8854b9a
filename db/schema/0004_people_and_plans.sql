-- People and their money: employees, trades, loans, repayments, fines, wage
-- slips and final wage settlements, and the two planning documents whose
-- lines the import dialog copies: material budgets and purchase plans.
--
-- Review columns follow the other document tables: two levels of state,
-- reviewer, date and opinion, 状态 1 = effective, 级别 = review levels needed.
-- Texts keep the widths the documents give, where none is given a name is 30,
-- a site 50 and a free memo its stated maximum.


-- One trade (department) that employees belong to, other tables carry its
-- name, not its number.
CREATE TABLE 工种 (
    编号 INTEGER PRIMARY KEY,
    名称 VARCHAR(30)
);

CREATE INDEX ix_工种_名称 ON 工种 (名称);

-- One employee. 欠款金额 is the running debt to the company, changed only by
-- relative updates when a loan, fine, repayment or settlement takes effect or
-- is undone. The number may be typed, so the register checks it before saving,
-- the unique key is the last guard.
CREATE TABLE 员工表 (
    编号 VARCHAR(20) NOT NULL,
    姓名 VARCHAR(30),
    身份证 VARCHAR(25),
    工种 VARCHAR(30),
    电话 VARCHAR(30),
    住址 VARCHAR(100),
    到岗日期 DATE,
    工资类型 VARCHAR(10),
    基本工资 DOUBLE PRECISION,
    欠款金额 DOUBLE PRECISION DEFAULT 0,
    备注 VARCHAR(60),
    工地名称 VARCHAR(50),
    UNIQUE (编号)
);

CREATE INDEX ix_员工表_工种姓名 ON 员工表 (工种, 姓名);
CREATE INDEX ix_员工表_姓名 ON 员工表 (姓名);
CREATE INDEX ix_员工表_工地名称 ON 员工表 (工地名称);
CREATE INDEX ix_员工表_到岗日期 ON 员工表 (到岗日期);

-- One loan (number JK + yymmdd + serial). 借出: the company lends to an
-- employee (raises his debt once effective), 借入: the company borrows.
CREATE TABLE 借款表 (
    编号 VARCHAR(11) NOT NULL,
    日期 DATE,
    借款类别 VARCHAR(10),
    部门 VARCHAR(30),
    借款人 VARCHAR(30),
    借款金额 DOUBLE PRECISION,
    大写 VARCHAR(30),
    借款方式 VARCHAR(10),
    经办人 VARCHAR(10),
    工地名称 VARCHAR(25),
    备注 VARCHAR(100),
    标志 INTEGER DEFAULT 0,
    银行 VARCHAR(50),
    银行帐号 VARCHAR(30),
    审核状态 VARCHAR(20),
    审核人 VARCHAR(50),
    审核日期 DATE,
    审核意见 VARCHAR(200),
    审核状态2 VARCHAR(20),
    审核人2 VARCHAR(50),
    审核日期2 DATE,
    审核意见2 VARCHAR(200),
    状态 INTEGER,
    级别 INTEGER,
    UNIQUE (编号)
);

CREATE INDEX ix_借款表_工地名称日期 ON 借款表 (工地名称, 日期);
CREATE INDEX ix_借款表_审核状态工地名称 ON 借款表 (审核状态, 工地名称);
CREATE INDEX ix_借款表_工地名称借款人 ON 借款表 (工地名称, 借款人);

-- One repayment (number HK + yymmdd + serial). 收入: the person pays back
-- (lowers his debt once effective), anything else is money paid out.
CREATE TABLE 还款表 (
    编号 VARCHAR(11) NOT NULL,
    日期 DATE,
    还款类别 VARCHAR(10),
    部门 VARCHAR(30),
    还款人 VARCHAR(30),
    还款金额 DOUBLE PRECISION,
    大写 VARCHAR(80),
    还款方式 VARCHAR(10),
    经办人 VARCHAR(50),
    工地名称 VARCHAR(50),
    备注 VARCHAR(100),
    银行 VARCHAR(50),
    银行帐号 VARCHAR(50),
    审核状态 VARCHAR(20),
    审核人 VARCHAR(50),
    审核日期 DATE,
    审核意见 VARCHAR(200),
    审核状态2 VARCHAR(20),
    审核人2 VARCHAR(50),
    审核日期2 DATE,
    审核意见2 VARCHAR(200),
    状态 INTEGER,
    级别 INTEGER,
    UNIQUE (编号)
);

CREATE INDEX ix_还款表_工地名称日期 ON 还款表 (工地名称, 日期);
CREATE INDEX ix_还款表_审核状态工地名称 ON 还款表 (审核状态, 工地名称);
CREATE INDEX ix_还款表_工地名称还款人 ON 还款表 (工地名称, 还款人);

-- One fine (number FAK + yymmdd + serial). 付款方式 '工资或结算扣款' adds the
-- amount to the employee's debt once effective, '现金现付' posts a cash row.
CREATE TABLE 罚款表 (
    编号 VARCHAR(12) NOT NULL,
    工地名称 VARCHAR(50),
    部门 VARCHAR(30),
    姓名 VARCHAR(30),
    备注 VARCHAR(100),
    金额 DOUBLE PRECISION,
    大写 VARCHAR(80),
    付款方式 VARCHAR(20),
    日期 DATE,
    经办人 VARCHAR(50),
    审核状态 VARCHAR(20),
    审核人 VARCHAR(50),
    审核日期 DATE,
    审核意见 VARCHAR(200),
    审核状态2 VARCHAR(20),
    审核人2 VARCHAR(50),
    审核日期2 DATE,
    审核意见2 VARCHAR(200),
    状态 INTEGER,
    级别 INTEGER,
    UNIQUE (编号)
);

CREATE INDEX ix_罚款表_工地名称日期 ON 罚款表 (工地名称, 日期);
CREATE INDEX ix_罚款表_审核状态工地名称 ON 罚款表 (审核状态, 工地名称);
CREATE INDEX ix_罚款表_工地名称姓名 ON 罚款表 (工地名称, 姓名);

-- Wage slips: one row per employee and pay period. A batch sheet gives all
-- its rows one 工资编号 (GZ + yymmdd + serial), so the number is not unique
-- and 行ID keeps the rows apart and in order.
CREATE TABLE 工资表 (
    行ID @IDENTITY@,
    工资编号 VARCHAR(11) NOT NULL,
    日期 DATE,
    姓名 VARCHAR(30),
    类别 VARCHAR(30),
    付款方式 VARCHAR(10),
    支取金额 DOUBLE PRECISION,
    备注 VARCHAR(150),
    大写 VARCHAR(80),
    银行 VARCHAR(50),
    银行帐号 VARCHAR(50),
    票据号码 VARCHAR(50),
    工地名称 VARCHAR(50),
    应付年份 INTEGER,
    应付月份 INTEGER,
    借款归还 DOUBLE PRECISION,
    基本工资 DOUBLE PRECISION,
    奖金 DOUBLE PRECISION,
    扣款 DOUBLE PRECISION,
    天数 DOUBLE PRECISION,
    经办人 VARCHAR(50),
    工资类型 VARCHAR(10),
    审核状态 VARCHAR(20),
    审核人 VARCHAR(50),
    审核日期 DATE,
    审核意见 VARCHAR(200),
    审核状态2 VARCHAR(20),
    审核人2 VARCHAR(50),
    审核日期2 DATE,
    审核意见2 VARCHAR(200),
    状态 INTEGER,
    级别 INTEGER
);

CREATE INDEX ix_工资表_工资编号 ON 工资表 (工资编号);
CREATE INDEX ix_工资表_工地名称日期 ON 工资表 (工地名称, 日期);
CREATE INDEX ix_工资表_审核状态工地名称 ON 工资表 (审核状态, 工地名称);
CREATE INDEX ix_工资表_工地名称姓名 ON 工资表 (工地名称, 姓名);

-- One final wage settlement (number GzJ + yymmdd + serial) of one employee at
-- one site, covering what was recorded since his previous settlement there.
CREATE TABLE 员工工资结算表 (
    编号 VARCHAR(12) NOT NULL,
    工地名称 VARCHAR(50),
    部门 VARCHAR(20),
    姓名 VARCHAR(30),
    基本工资 DOUBLE PRECISION,
    欠款金额 DOUBLE PRECISION,
    出勤天数 DOUBLE PRECISION,
    应付金额 DOUBLE PRECISION,
    已付金额 DOUBLE PRECISION,
    结算扣款 DOUBLE PRECISION,
    结算奖励 DOUBLE PRECISION,
    结算金额 DOUBLE PRECISION,
    大写 VARCHAR(50),
    付款方式 VARCHAR(10),
    银行 VARCHAR(50),
    银行帐号 VARCHAR(50),
    票据号码 VARCHAR(20),
    备注 VARCHAR(60),
    结算日期 DATE,
    经办人 VARCHAR(20),
    审核状态 VARCHAR(20),
    审核人 VARCHAR(50),
    审核日期 DATE,
    审核意见 VARCHAR(200),
    审核状态2 VARCHAR(20),
    审核人2 VARCHAR(50),
    审核日期2 DATE,
    审核意见2 VARCHAR(200),
    状态 INTEGER,
    级别 INTEGER,
    UNIQUE (编号)
);

CREATE INDEX ix_员工工资结算表_工地名称结算日期 ON 员工工资结算表 (工地名称, 结算日期);
CREATE INDEX ix_员工工资结算表_审核状态工地名称 ON 员工工资结算表 (审核状态, 工地名称);
CREATE INDEX ix_员工工资结算表_工地名称姓名 ON 员工工资结算表 (工地名称, 姓名);

-- Material budget lines (number YS + yymmdd + serial), the header repeated on
-- every line. The three actual columns stay empty here, only the execution
-- query's scratch copy fills them. Review state lives in 采购计划审核表.
CREATE TABLE 材料预算表 (
    行ID @IDENTITY@,
    编号 VARCHAR(11) NOT NULL,
    日期 DATE,
    工地名称 VARCHAR(50),
    预算名称 VARCHAR(50),
    序号 INTEGER,
    类别 VARCHAR(30),
    类别2 VARCHAR(50),
    品名 VARCHAR(80),
    规格 VARCHAR(80),
    单位 VARCHAR(30),
    预算数量 DOUBLE PRECISION,
    预算单价 DOUBLE PRECISION,
    预算金额 DOUBLE PRECISION,
    备注 VARCHAR(100),
    预算人 VARCHAR(50),
    实际数量 DOUBLE PRECISION,
    平均单价 DOUBLE PRECISION,
    实际金额 DOUBLE PRECISION
);

CREATE INDEX ix_材料预算表_编号 ON 材料预算表 (编号);
CREATE INDEX ix_材料预算表_工地名称日期 ON 材料预算表 (工地名称, 日期);
CREATE INDEX ix_材料预算表_工地名称类别 ON 材料预算表 (工地名称, 类别);

-- Purchase plan lines (number JH + yymmdd + serial), the header repeated on
-- every line, (编号, 序号) names a line. 到货数量 and 未到货数量 are filled
-- only in the print copies of the plan queries. Review state lives in
-- 采购计划审核表.
CREATE TABLE 采购计划表 (
    行ID @IDENTITY@,
    编号 VARCHAR(11) NOT NULL,
    日期 DATE,
    工地名称 VARCHAR(30),
    计划名称 VARCHAR(30),
    物资类别 VARCHAR(10),
    序号 INTEGER,
    品名 VARCHAR(16),
    规格 VARCHAR(80),
    单位 VARCHAR(30),
    数量 DOUBLE PRECISION,
    计划单价 DOUBLE PRECISION,
    计划金额 DOUBLE PRECISION,
    备注 VARCHAR(100),
    计划人 VARCHAR(15),
    类别2 VARCHAR(15),
    到货数量 DOUBLE PRECISION,
    未到货数量 DOUBLE PRECISION
);

CREATE INDEX ix_采购计划表_编号序号 ON 采购计划表 (编号, 序号);
CREATE INDEX ix_采购计划表_工地名称日期 ON 采购计划表 (工地名称, 日期);
CREATE INDEX ix_采购计划表_物资类别 ON 采购计划表 (物资类别);
