-- The build number that this database belongs to; workstations of another
-- build refuse to log in.
CREATE TABLE MyVersion (
    Version INTEGER NOT NULL
);

-- Document number counter: one serial per table, number column and day
-- ('' for undated master numbers), drawn inside the saving transaction so
-- that two workstations never store the same number.
CREATE TABLE 编号计数表 (
    表名 VARCHAR(50) NOT NULL,
    编号列 VARCHAR(30) NOT NULL,
    日期 VARCHAR(6) NOT NULL,
    序号 INTEGER NOT NULL,
    PRIMARY KEY (表名, 编号列, 日期)
);

-- A department (user group) of login accounts.
CREATE TABLE 部门表 (
    GroupID VARCHAR(2) PRIMARY KEY,
    GroupName VARCHAR(50) NOT NULL
);

-- A login account. PersonPassword holds a password hash, never the password.
CREATE TABLE 用户表 (
    PersonID VARCHAR(6) PRIMARY KEY,
    PersonName VARCHAR(50) NOT NULL,
    PersonPassword VARCHAR(255),
    GroupID VARCHAR(2),
    FunctionList VARCHAR(400),
    GdList TEXT,
    KfList TEXT,
    Findlist VARCHAR(200)
);
CREATE INDEX ix_用户表_GroupID ON 用户表(GroupID);

-- The system function catalogue: ids 1.. are permission positions of the
-- main window's commands, ids from 1101 the query items.
CREATE TABLE 系统功能表 (
    FunctionID INTEGER PRIMARY KEY,
    FunctionName VARCHAR(50) NOT NULL
);

-- Named workflow switches.
CREATE TABLE 流程表 (
    编号 @IDENTITY@,
    流程名称 VARCHAR(30),
    流程标志 INTEGER
);

-- The FTP host that holds contract texts; only the first row counts.
CREATE TABLE Ftp (
    FtpHost VARCHAR(100),
    FtpUrl VARCHAR(200),
    FtpName VARCHAR(50),
    FtpPassword VARCHAR(200),
    FtpPort VARCHAR(10)
);
