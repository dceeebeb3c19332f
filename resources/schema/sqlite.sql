-- Account-book template, SQLite edition. Run as one script (sqlite3_exec) on an empty file.
--
-- Conventions a writer of statements against this book must know:
--  * GUIDs are text in the registry form, upper case with braces: '{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}'.
--    GUID columns have TEXT affinity and binary comparison; write them as quoted text.
--  * Money and quantities are REAL columns, written as plain decimal text (12.5, -3, 0.3333). REAL
--    (not INTEGER) so that the statements' divisions such as sum(PerPrice*Amount)/sum(Amount) divide
--    exactly rather than truncating. Read a value back into a Currency by rounding value*10000 to the
--    nearest integer (never truncate): every amount below 9e11 then reads back exactly. Sums carry
--    binary noise far below 0.0001; the views below add up round(x*10000) so their totals are exact.
--  * Booleans (declared BOOLEAN) are -1 for true and 0 for false; any non-zero value reads as true.
--    Derived flags in the views (Direct) are 1 or 0.
--  * Date-times (declared DATETIME) are local time as text 'yyyy-MM-dd HH:mm:ss.zzz' (always with the
--    milliseconds, so that text order is time order and a ModifiedTime read back compares equal).
--    The database fills EstablishTime and ModifiedTime on insert. In an UPDATE, "now" is
--    strftime('%Y-%m-%d %H:%M:%f','now','localtime').
--  * User names, part numbers, bar codes and document numbers compare without regard to ASCII case
--    (COLLATE NOCASE); LIKE is case-insensitive for ASCII in SQLite anyway.
--  * Saved queries are views. SQLite has no stored procedures: the bodies of the procedures are
--    kept in SysProcedure (ProcName, Body); "EXECUTE <name>;" stands for running that body.
--  * Nothing has to be registered on the connection: every object here is plain SQL.
--  * Stock per part and store room is kept in RWareStock by triggers on RWareIn and RWareOut
--    (quantity x 10000 as an exact integer). QWareStockCheck lists the pairs where it disagrees with the
--    stock rows; the body Proc_RebuildWareStock recomputes it.

PRAGMA foreign_keys = OFF;
BEGIN;

-- Settings and named values ---------------------------------------------------------------------

CREATE TABLE DbOption (
    IID CHAR(38) NOT NULL PRIMARY KEY,
    TxtValue TEXT,
    IIDValue CHAR(38),
    XMLValue TEXT
);

CREATE TABLE DbValue (
    IID CHAR(38) NOT NULL PRIMARY KEY,
    EstablishTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime')),
    ModifiedTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime')),
    FdName TEXT NOT NULL,
    ValueType INTEGER NOT NULL DEFAULT 5,
    IIDValue CHAR(38),
    BoolValue BOOLEAN,
    CurrValue REAL,
    DateValue DATETIME,
    StrValue TEXT,
    XmlValue TEXT
);
CREATE INDEX IX_DbValue_FdName ON DbValue (FdName);

-- Users and logs --------------------------------------------------------------------------------

CREATE TABLE Audit (
    IID CHAR(38) NOT NULL PRIMARY KEY,
    UserName TEXT COLLATE NOCASE NOT NULL,
    NikeName TEXT,
    PassWrd TEXT,
    MD5PassWrd TEXT,
    AuthorityXML TEXT,
    Comments TEXT,
    EstablishTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime')),
    Status INTEGER DEFAULT 0
);
CREATE INDEX IX_Audit_UserName ON Audit (UserName, Status);

CREATE TABLE LNewlog (
    LogID INTEGER PRIMARY KEY,
    VIID CHAR(38),
    UserName TEXT,
    UserIID CHAR(38),
    EstablishTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime'))
);
CREATE INDEX IX_LNewlog_VIID ON LNewlog (VIID);

CREATE TABLE LRecheckLog (
    LogID INTEGER PRIMARY KEY,
    VIID CHAR(38),
    UserName TEXT,
    UserIID CHAR(38),
    EstablishTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime'))
);
CREATE INDEX IX_LRecheckLog_VIID ON LRecheckLog (VIID);

CREATE TABLE LInValidLog (
    LogID INTEGER PRIMARY KEY,
    VIID CHAR(38),
    UserName TEXT,
    UserIID CHAR(38),
    EstablishTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime'))
);
CREATE INDEX IX_LInValidLog_VIID ON LInValidLog (VIID);

CREATE TABLE LAddCommentLog (
    IID CHAR(38) NOT NULL PRIMARY KEY,
    VIID CHAR(38),
    Content TEXT,
    UserName TEXT,
    UserIID CHAR(38),
    VtypeIID CHAR(38),
    EstablishTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime'))
);

CREATE TABLE LLoginLog (
    IID CHAR(38) NOT NULL PRIMARY KEY,
    Computer_IID CHAR(38),
    UserIID CHAR(38),
    UserName TEXT,
    HResult INTEGER,
    Action TEXT,
    Client TEXT,
    EstablishTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime'))
);
CREATE INDEX IX_LLoginLog_Time ON LLoginLog (EstablishTime);

CREATE TABLE LInitLog (
    LogID INTEGER PRIMARY KEY,
    UserName TEXT,
    UserIID CHAR(38),
    EstablishTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime'))
);

-- Master data -----------------------------------------------------------------------------------

CREATE TABLE EWare (
    IID CHAR(38) NOT NULL PRIMARY KEY,
    PathIID CHAR(38),
    Status INTEGER DEFAULT 0,
    Comments TEXT,
    EstablishTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime')),
    ModifiedTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime')),
    Frequency INTEGER DEFAULT 0,
    SerialCode TEXT COLLATE NOCASE,
    FactorySN TEXT,
    WareName TEXT,
    Manufacturer_Name TEXT,
    ApplyFor TEXT,
    InPrice REAL DEFAULT 0,
    OutPrice REAL DEFAULT 0,
    UnitName TEXT,
    UnitisDecimal BOOLEAN DEFAULT 0,
    OtherDeploy TEXT,
    BarCode TEXT COLLATE NOCASE,
    StockPostionXml TEXT,
    IsAssembly BOOLEAN DEFAULT 0,
    AssemblyCostPrice REAL DEFAULT 0,
    AssemblyFromXml TEXT,
    ImgURL TEXT
);
CREATE INDEX IX_EWare_Path ON EWare (PathIID, Frequency DESC, EstablishTime);
CREATE INDEX IX_EWare_SerialCode ON EWare (SerialCode);
-- A part number names one part; parts may be stored without a number.
CREATE UNIQUE INDEX UX_EWare_SerialCode ON EWare (SerialCode) WHERE SerialCode <> '';
CREATE INDEX IX_EWare_BarCode ON EWare (BarCode);

CREATE TABLE EWareFolder (
    IID CHAR(38) NOT NULL PRIMARY KEY,
    PathIID CHAR(38),
    FolderName TEXT,
    Comments TEXT,
    EstablishTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime')),
    Frequency INTEGER DEFAULT 0
);
CREATE INDEX IX_EWareFolder_Path ON EWareFolder (PathIID, Frequency DESC, EstablishTime);

CREATE TABLE ECustomerFolder (
    IID CHAR(38) NOT NULL PRIMARY KEY,
    PathIID CHAR(38),
    FolderName TEXT,
    Comments TEXT,
    EstablishTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime'))
);
CREATE INDEX IX_ECustomerFolder_Path ON ECustomerFolder (PathIID);

CREATE TABLE EProviderFolder (
    IID CHAR(38) NOT NULL PRIMARY KEY,
    PathIID CHAR(38),
    FolderName TEXT,
    Comments TEXT,
    EstablishTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime'))
);
CREATE INDEX IX_EProviderFolder_Path ON EProviderFolder (PathIID);

CREATE TABLE ERefOrganFolder (
    IID CHAR(38) NOT NULL PRIMARY KEY,
    PathIID CHAR(38),
    FolderName TEXT,
    Comments TEXT,
    EstablishTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime'))
);
CREATE INDEX IX_ERefOrganFolder_Path ON ERefOrganFolder (PathIID);

CREATE TABLE EIncomeHeardingFolder (
    IID CHAR(38) NOT NULL PRIMARY KEY,
    PathIID CHAR(38),
    FolderName TEXT,
    Comments TEXT,
    EstablishTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime'))
);
CREATE INDEX IX_EIncomeHeardingFolder_Path ON EIncomeHeardingFolder (PathIID);

CREATE TABLE EChargeHeadingFolder (
    IID CHAR(38) NOT NULL PRIMARY KEY,
    PathIID CHAR(38),
    FolderName TEXT,
    Comments TEXT,
    EstablishTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime'))
);
CREATE INDEX IX_EChargeHeadingFolder_Path ON EChargeHeadingFolder (PathIID);

CREATE TABLE ECustomer (
    IID CHAR(38) NOT NULL PRIMARY KEY,
    PathIID CHAR(38),
    Status INTEGER DEFAULT 0,
    Comments TEXT,
    EstablishTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime')),
    ModifiedTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime')),
    SerialCode TEXT,
    CustomerName TEXT,
    Spokesman_Name TEXT,
    Address TEXT,
    Phone TEXT,
    ZIP TEXT,
    Fax TEXT,
    Email TEXT,
    TaxCode TEXT,
    Bankofdeposit TEXT,
    Acount TEXT,
    PriceRate INTEGER DEFAULT 100,
    PriceStyle INTEGER DEFAULT 0,
    MaxReceiveAble REAL DEFAULT 0,
    ReceiveAble REAL DEFAULT 0,
    ImgURL TEXT,
    Frequency INTEGER DEFAULT 0
);
CREATE INDEX IX_ECustomer_Path ON ECustomer (PathIID, Frequency DESC, EstablishTime);
CREATE INDEX IX_ECustomer_Name ON ECustomer (CustomerName);

CREATE TABLE EProvider (
    IID CHAR(38) NOT NULL PRIMARY KEY,
    PathIID CHAR(38),
    Status INTEGER DEFAULT 0,
    Comments TEXT,
    EstablishTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime')),
    ModifiedTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime')),
    SerialCode TEXT,
    ProviderName TEXT,
    Spokesman_Name TEXT,
    Address TEXT,
    Phone TEXT,
    ZIP TEXT,
    Fax TEXT,
    Email TEXT,
    TaxCode TEXT,
    Bankofdeposit TEXT,
    Acount TEXT,
    PayAble REAL DEFAULT 0,
    Frequency INTEGER DEFAULT 0
);
CREATE INDEX IX_EProvider_Path ON EProvider (PathIID, Frequency DESC, EstablishTime);
CREATE INDEX IX_EProvider_Name ON EProvider (ProviderName);
CREATE INDEX IX_EProvider_Frequency ON EProvider (Frequency);

CREATE TABLE EStoreRoom (
    IID CHAR(38) NOT NULL PRIMARY KEY,
    PathIID CHAR(38) DEFAULT '{00000000-0000-0000-0000-000000000000}',
    Status INTEGER DEFAULT 0,
    Comments TEXT,
    EstablishTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime')),
    ModifiedTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime')),
    StoreRoomName TEXT,
    SerialCode TEXT,
    Spokesman_Name TEXT,
    Address TEXT,
    Phone TEXT,
    MailCode TEXT,
    Fax TEXT,
    Email TEXT,
    Frequency INTEGER DEFAULT 0
);

CREATE TABLE ERefOrgan (
    IID CHAR(38) NOT NULL PRIMARY KEY,
    PathIID CHAR(38),
    Status INTEGER DEFAULT 0,
    Comments TEXT,
    EstablishTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime')),
    ModifiedTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime')),
    SerialCode TEXT,
    RefOrganName TEXT,
    RefOrganType INTEGER DEFAULT 0,
    RefOrganInfoVersion INTEGER DEFAULT 0,
    RefOrganInfoIndexword TEXT,
    RefOrganInfoXML TEXT,
    OpeningReceivePayAble REAL DEFAULT 0
);
CREATE INDEX IX_ERefOrgan_Path ON ERefOrgan (PathIID, EstablishTime);
CREATE INDEX IX_ERefOrgan_Name ON ERefOrgan (RefOrganName);

CREATE TABLE EAccountHeading (
    IID CHAR(38) NOT NULL PRIMARY KEY,
    PathIID CHAR(38),
    Status INTEGER DEFAULT 0,
    Comments TEXT,
    EstablishTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime')),
    ModifiedTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime')),
    SerialCode TEXT,
    HeadingName TEXT,
    Direction BOOLEAN DEFAULT 0
);
CREATE INDEX IX_EAccountHeading_Path ON EAccountHeading (PathIID, Direction, EstablishTime);
CREATE INDEX IX_EAccountHeading_Direction ON EAccountHeading (Direction);

CREATE TABLE EArea (
    IID CHAR(38) NOT NULL PRIMARY KEY,
    PostCode TEXT,
    AreaName TEXT
);
CREATE INDEX IX_EArea_PostCode ON EArea (PostCode);

-- List changes begin
-- How often each table of the master-data trees was changed, counted by its triggers: a list read
-- again (as the selection dialog does at every opening) first asks the count of its table and keeps
-- its rows when it has not moved since they were read.
CREATE TABLE IF NOT EXISTS ZTableChange (
    TableName VARCHAR(40) NOT NULL PRIMARY KEY,
    Changes INTEGER NOT NULL DEFAULT 0
) WITHOUT ROWID;
INSERT OR IGNORE INTO ZTableChange (TableName) VALUES
('eware'),
('ewarefolder'),
('ecustomer'),
('ecustomerfolder'),
('eprovider'),
('eproviderfolder'),
('ereforgan'),
('ereforganfolder'),
('eaccountheading'),
('eincomeheardingfolder'),
('echargeheadingfolder');
CREATE TRIGGER IF NOT EXISTS TR_EWare_CountInsert AFTER INSERT ON EWare BEGIN
    UPDATE ZTableChange SET Changes = Changes + 1 WHERE TableName = 'eware';
END;
CREATE TRIGGER IF NOT EXISTS TR_EWare_CountUpdate AFTER UPDATE ON EWare BEGIN
    UPDATE ZTableChange SET Changes = Changes + 1 WHERE TableName = 'eware';
END;
CREATE TRIGGER IF NOT EXISTS TR_EWare_CountDelete AFTER DELETE ON EWare BEGIN
    UPDATE ZTableChange SET Changes = Changes + 1 WHERE TableName = 'eware';
END;
CREATE TRIGGER IF NOT EXISTS TR_EWareFolder_CountInsert AFTER INSERT ON EWareFolder BEGIN
    UPDATE ZTableChange SET Changes = Changes + 1 WHERE TableName = 'ewarefolder';
END;
CREATE TRIGGER IF NOT EXISTS TR_EWareFolder_CountUpdate AFTER UPDATE ON EWareFolder BEGIN
    UPDATE ZTableChange SET Changes = Changes + 1 WHERE TableName = 'ewarefolder';
END;
CREATE TRIGGER IF NOT EXISTS TR_EWareFolder_CountDelete AFTER DELETE ON EWareFolder BEGIN
    UPDATE ZTableChange SET Changes = Changes + 1 WHERE TableName = 'ewarefolder';
END;
CREATE TRIGGER IF NOT EXISTS TR_ECustomer_CountInsert AFTER INSERT ON ECustomer BEGIN
    UPDATE ZTableChange SET Changes = Changes + 1 WHERE TableName = 'ecustomer';
END;
CREATE TRIGGER IF NOT EXISTS TR_ECustomer_CountUpdate AFTER UPDATE ON ECustomer BEGIN
    UPDATE ZTableChange SET Changes = Changes + 1 WHERE TableName = 'ecustomer';
END;
CREATE TRIGGER IF NOT EXISTS TR_ECustomer_CountDelete AFTER DELETE ON ECustomer BEGIN
    UPDATE ZTableChange SET Changes = Changes + 1 WHERE TableName = 'ecustomer';
END;
CREATE TRIGGER IF NOT EXISTS TR_ECustomerFolder_CountInsert AFTER INSERT ON ECustomerFolder BEGIN
    UPDATE ZTableChange SET Changes = Changes + 1 WHERE TableName = 'ecustomerfolder';
END;
CREATE TRIGGER IF NOT EXISTS TR_ECustomerFolder_CountUpdate AFTER UPDATE ON ECustomerFolder BEGIN
    UPDATE ZTableChange SET Changes = Changes + 1 WHERE TableName = 'ecustomerfolder';
END;
CREATE TRIGGER IF NOT EXISTS TR_ECustomerFolder_CountDelete AFTER DELETE ON ECustomerFolder BEGIN
    UPDATE ZTableChange SET Changes = Changes + 1 WHERE TableName = 'ecustomerfolder';
END;
CREATE TRIGGER IF NOT EXISTS TR_EProvider_CountInsert AFTER INSERT ON EProvider BEGIN
    UPDATE ZTableChange SET Changes = Changes + 1 WHERE TableName = 'eprovider';
END;
CREATE TRIGGER IF NOT EXISTS TR_EProvider_CountUpdate AFTER UPDATE ON EProvider BEGIN
    UPDATE ZTableChange SET Changes = Changes + 1 WHERE TableName = 'eprovider';
END;
CREATE TRIGGER IF NOT EXISTS TR_EProvider_CountDelete AFTER DELETE ON EProvider BEGIN
    UPDATE ZTableChange SET Changes = Changes + 1 WHERE TableName = 'eprovider';
END;
CREATE TRIGGER IF NOT EXISTS TR_EProviderFolder_CountInsert AFTER INSERT ON EProviderFolder BEGIN
    UPDATE ZTableChange SET Changes = Changes + 1 WHERE TableName = 'eproviderfolder';
END;
CREATE TRIGGER IF NOT EXISTS TR_EProviderFolder_CountUpdate AFTER UPDATE ON EProviderFolder BEGIN
    UPDATE ZTableChange SET Changes = Changes + 1 WHERE TableName = 'eproviderfolder';
END;
CREATE TRIGGER IF NOT EXISTS TR_EProviderFolder_CountDelete AFTER DELETE ON EProviderFolder BEGIN
    UPDATE ZTableChange SET Changes = Changes + 1 WHERE TableName = 'eproviderfolder';
END;
CREATE TRIGGER IF NOT EXISTS TR_ERefOrgan_CountInsert AFTER INSERT ON ERefOrgan BEGIN
    UPDATE ZTableChange SET Changes = Changes + 1 WHERE TableName = 'ereforgan';
END;
CREATE TRIGGER IF NOT EXISTS TR_ERefOrgan_CountUpdate AFTER UPDATE ON ERefOrgan BEGIN
    UPDATE ZTableChange SET Changes = Changes + 1 WHERE TableName = 'ereforgan';
END;
CREATE TRIGGER IF NOT EXISTS TR_ERefOrgan_CountDelete AFTER DELETE ON ERefOrgan BEGIN
    UPDATE ZTableChange SET Changes = Changes + 1 WHERE TableName = 'ereforgan';
END;
CREATE TRIGGER IF NOT EXISTS TR_ERefOrganFolder_CountInsert AFTER INSERT ON ERefOrganFolder BEGIN
    UPDATE ZTableChange SET Changes = Changes + 1 WHERE TableName = 'ereforganfolder';
END;
CREATE TRIGGER IF NOT EXISTS TR_ERefOrganFolder_CountUpdate AFTER UPDATE ON ERefOrganFolder BEGIN
    UPDATE ZTableChange SET Changes = Changes + 1 WHERE TableName = 'ereforganfolder';
END;
CREATE TRIGGER IF NOT EXISTS TR_ERefOrganFolder_CountDelete AFTER DELETE ON ERefOrganFolder BEGIN
    UPDATE ZTableChange SET Changes = Changes + 1 WHERE TableName = 'ereforganfolder';
END;
CREATE TRIGGER IF NOT EXISTS TR_EAccountHeading_CountInsert AFTER INSERT ON EAccountHeading BEGIN
    UPDATE ZTableChange SET Changes = Changes + 1 WHERE TableName = 'eaccountheading';
END;
CREATE TRIGGER IF NOT EXISTS TR_EAccountHeading_CountUpdate AFTER UPDATE ON EAccountHeading BEGIN
    UPDATE ZTableChange SET Changes = Changes + 1 WHERE TableName = 'eaccountheading';
END;
CREATE TRIGGER IF NOT EXISTS TR_EAccountHeading_CountDelete AFTER DELETE ON EAccountHeading BEGIN
    UPDATE ZTableChange SET Changes = Changes + 1 WHERE TableName = 'eaccountheading';
END;
CREATE TRIGGER IF NOT EXISTS TR_EIncomeHeardingFolder_CountInsert AFTER INSERT ON EIncomeHeardingFolder BEGIN
    UPDATE ZTableChange SET Changes = Changes + 1 WHERE TableName = 'eincomeheardingfolder';
END;
CREATE TRIGGER IF NOT EXISTS TR_EIncomeHeardingFolder_CountUpdate AFTER UPDATE ON EIncomeHeardingFolder BEGIN
    UPDATE ZTableChange SET Changes = Changes + 1 WHERE TableName = 'eincomeheardingfolder';
END;
CREATE TRIGGER IF NOT EXISTS TR_EIncomeHeardingFolder_CountDelete AFTER DELETE ON EIncomeHeardingFolder BEGIN
    UPDATE ZTableChange SET Changes = Changes + 1 WHERE TableName = 'eincomeheardingfolder';
END;
CREATE TRIGGER IF NOT EXISTS TR_EChargeHeadingFolder_CountInsert AFTER INSERT ON EChargeHeadingFolder BEGIN
    UPDATE ZTableChange SET Changes = Changes + 1 WHERE TableName = 'echargeheadingfolder';
END;
CREATE TRIGGER IF NOT EXISTS TR_EChargeHeadingFolder_CountUpdate AFTER UPDATE ON EChargeHeadingFolder BEGIN
    UPDATE ZTableChange SET Changes = Changes + 1 WHERE TableName = 'echargeheadingfolder';
END;
CREATE TRIGGER IF NOT EXISTS TR_EChargeHeadingFolder_CountDelete AFTER DELETE ON EChargeHeadingFolder BEGIN
    UPDATE ZTableChange SET Changes = Changes + 1 WHERE TableName = 'echargeheadingfolder';
END;
-- List changes end

-- Documents -------------------------------------------------------------------------------------
-- Status: -1 draft, 0 posted, 1 rechecked, -2/-5/-6 voided, -3 reversed, -4 red copy.
-- The derived views count 0, 1, -3 and -4 (the original and its red copy cancel out).

CREATE TABLE VInStoreRoom (
    IID CHAR(38) NOT NULL PRIMARY KEY,
    Status INTEGER DEFAULT 0,
    Comments TEXT,
    SN TEXT COLLATE NOCASE,
    VrDate DATETIME,
    EstablishTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime')),
    ModifiedTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime')),
    Provider_IID CHAR(38),
    StoreRoomIID CHAR(38),
    EmployeeName TEXT,
    WareSetXML TEXT,
    WareSetSummary TEXT,
    WareAmount REAL DEFAULT 0,
    WareAmountbeforeDiscount REAL DEFAULT 0,
    WareNumber REAL DEFAULT 0,
    Freight REAL DEFAULT 0,
    FirstPayed REAL DEFAULT 0,
    OddChange REAL NOT NULL DEFAULT 0
);
CREATE INDEX IX_VInStoreRoom_Date ON VInStoreRoom (VrDate, EstablishTime);
CREATE INDEX IX_VInStoreRoom_Status ON VInStoreRoom (Status, VrDate);
CREATE INDEX IX_VInStoreRoom_Provider ON VInStoreRoom (Provider_IID);

CREATE TABLE VOutStoreRoom (
    IID CHAR(38) NOT NULL PRIMARY KEY,
    Status INTEGER DEFAULT 0,
    Comments TEXT,
    SN TEXT COLLATE NOCASE,
    VrDate DATETIME,
    EstablishTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime')),
    ModifiedTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime')),
    Customer_IID CHAR(38),
    StoreRoomIID CHAR(38),
    EmployeeName TEXT,
    WareSetXML TEXT,
    WareSetSummary TEXT,
    WareAmount REAL DEFAULT 0,
    WareAmountbeforeDiscount REAL DEFAULT 0,
    WareNumber REAL DEFAULT 0,
    Freight REAL DEFAULT 0,
    FirstReceived REAL DEFAULT 0,
    OddChange REAL NOT NULL DEFAULT 0
);
CREATE INDEX IX_VOutStoreRoom_Date ON VOutStoreRoom (VrDate, EstablishTime);
CREATE INDEX IX_VOutStoreRoom_Status ON VOutStoreRoom (Status, VrDate);
CREATE INDEX IX_VOutStoreRoom_Customer ON VOutStoreRoom (Customer_IID);

CREATE TABLE VMoveWare (
    IID CHAR(38) NOT NULL PRIMARY KEY,
    Status INTEGER DEFAULT 0,
    Comments TEXT,
    SN TEXT COLLATE NOCASE,
    VrDate DATETIME,
    EstablishTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime')),
    ModifiedTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime')),
    WareSetXML TEXT,
    WareSetSummary TEXT,
    WareAmount REAL DEFAULT 0,
    WareNumber REAL DEFAULT 0,
    EmployeeName TEXT,
    FromStoreRoomIID CHAR(38),
    ToStoreRoomIID CHAR(38)
);
CREATE INDEX IX_VMoveWare_Date ON VMoveWare (VrDate, EstablishTime);
CREATE INDEX IX_VMoveWare_Status ON VMoveWare (Status, VrDate);

CREATE TABLE VQuotation (
    IID CHAR(38) NOT NULL PRIMARY KEY,
    Status INTEGER NOT NULL DEFAULT 0,
    Comments TEXT,
    SN TEXT COLLATE NOCASE,
    VrDate DATETIME,
    EstablishTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime')),
    ModifiedTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime')),
    Organ_IID CHAR(38),
    Organ_Type INTEGER DEFAULT 0,
    WareSetXML TEXT,
    WareSetSummary TEXT,
    WareAmount REAL DEFAULT 0,
    WareNumber REAL DEFAULT 0,
    EmployeeName TEXT
);
CREATE INDEX IX_VQuotation_Date ON VQuotation (VrDate, EstablishTime);
CREATE INDEX IX_VQuotation_Organ ON VQuotation (Organ_IID);

CREATE TABLE VAssembly (
    IID CHAR(38) NOT NULL PRIMARY KEY,
    Status INTEGER DEFAULT 0,
    Comments TEXT,
    SN TEXT COLLATE NOCASE,
    VrDate DATETIME,
    EstablishTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime')),
    ModifiedTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime')),
    FromWareSetXML TEXT,
    FromWareSetSummary TEXT,
    ToWareSetXML TEXT,
    ToWareSetSummary TEXT,
    EmployeeName TEXT,
    DstStoreRoomIID CHAR(38),
    SrcStoreRoomIID CHAR(38),
    AssemblyCharge REAL DEFAULT 0
);
CREATE INDEX IX_VAssembly_Date ON VAssembly (VrDate, EstablishTime);
CREATE INDEX IX_VAssembly_Status ON VAssembly (Status, VrDate);

CREATE TABLE VCharge (
    IID CHAR(38) NOT NULL PRIMARY KEY,
    Status INTEGER DEFAULT 0,
    Comments TEXT,
    SN TEXT COLLATE NOCASE,
    VrDate DATETIME,
    EstablishTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime')),
    ModifiedTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime')),
    PayStyle TEXT,
    Amount REAL DEFAULT 0,
    UseFor TEXT,
    ComeFrom TEXT
);
CREATE INDEX IX_VCharge_Date ON VCharge (VrDate, EstablishTime);
CREATE INDEX IX_VCharge_ComeFrom ON VCharge (ComeFrom);

CREATE TABLE VReceiveMoney (
    IID CHAR(38) NOT NULL PRIMARY KEY,
    Status INTEGER DEFAULT 0,
    Comments TEXT,
    SN TEXT COLLATE NOCASE,
    VrDate DATETIME,
    EstablishTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime')),
    ModifiedTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime')),
    Customer_Name TEXT,
    Customer_IID CHAR(38),
    EmployeeName TEXT,
    PayStyle TEXT,
    PayStyleEx INTEGER,
    AcceptDateFrom DATETIME,
    AcceptDateToo DATETIME,
    Amount REAL DEFAULT 0,
    UseFor TEXT,
    ComeFrom TEXT
);
CREATE INDEX IX_VReceiveMoney_Date ON VReceiveMoney (VrDate, EstablishTime);
CREATE INDEX IX_VReceiveMoney_Status ON VReceiveMoney (Status, VrDate);
CREATE INDEX IX_VReceiveMoney_Customer ON VReceiveMoney (Customer_IID);
CREATE INDEX IX_VReceiveMoney_ComeFrom ON VReceiveMoney (ComeFrom);

CREATE TABLE VPayMoney (
    IID CHAR(38) NOT NULL PRIMARY KEY,
    Status INTEGER DEFAULT 0,
    Comments TEXT,
    SN TEXT COLLATE NOCASE,
    VrDate DATETIME,
    EstablishTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime')),
    ModifiedTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime')),
    Provider_Name TEXT,
    Provider_IID CHAR(38),
    EmployeeName TEXT,
    PayStyle TEXT,
    PayStyleEx INTEGER,
    AcceptDateFrom DATETIME,
    AcceptDateToo DATETIME,
    Amount REAL DEFAULT 0,
    UseFor TEXT,
    ComeFrom TEXT
);
CREATE INDEX IX_VPayMoney_Date ON VPayMoney (VrDate, EstablishTime);
CREATE INDEX IX_VPayMoney_Status ON VPayMoney (Status, VrDate);
CREATE INDEX IX_VPayMoney_Provider ON VPayMoney (Provider_IID);
CREATE INDEX IX_VPayMoney_ComeFrom ON VPayMoney (ComeFrom);

CREATE TABLE VJournalAccount (
    IID CHAR(38) NOT NULL PRIMARY KEY,
    Status INTEGER DEFAULT 0,
    Comments TEXT,
    SN TEXT COLLATE NOCASE,
    VrDate DATETIME,
    EstablishTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime')),
    ModifiedTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime')),
    Organ_IID CHAR(38),
    OrganType INTEGER DEFAULT 0,
    Summary TEXT,
    PayStyle TEXT,
    PayStyleEx INTEGER,
    AcceptDateFrom DATETIME,
    AcceptDateToo DATETIME,
    Amount REAL DEFAULT 0,
    AccountHeadIID CHAR(38),
    Direction BOOLEAN DEFAULT 0,
    EmployeeName TEXT
);
CREATE INDEX IX_VJournalAccount_Date ON VJournalAccount (VrDate, EstablishTime);
CREATE INDEX IX_VJournalAccount_Status ON VJournalAccount (Status, VrDate);
CREATE INDEX IX_VJournalAccount_Heading ON VJournalAccount (AccountHeadIID);
CREATE INDEX IX_VJournalAccount_Organ ON VJournalAccount (Organ_IID);

CREATE TABLE VOutInVoice (
    IID CHAR(38) NOT NULL PRIMARY KEY,
    Status INTEGER DEFAULT 0,
    Comments TEXT,
    SN TEXT COLLATE NOCASE,
    VrDate DATETIME,
    EstablishTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime')),
    ModifiedTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime')),
    Cust_IID CHAR(38),
    Amount REAL DEFAULT 0,
    Cust_Name TEXT,
    Cust_Address TEXT,
    Cust_Phone TEXT,
    Cust_taxCode TEXT,
    Cust_Bankofdeposit TEXT,
    Cust_Acount TEXT,
    UseFor TEXT,
    InvoiceType INTEGER DEFAULT 0
);
CREATE INDEX IX_VOutInVoice_Date ON VOutInVoice (VrDate, EstablishTime);
CREATE INDEX IX_VOutInVoice_Status ON VOutInVoice (Status, VrDate);
CREATE INDEX IX_VOutInVoice_Cust ON VOutInVoice (Cust_IID);

CREATE TABLE VInInVoice (
    IID CHAR(38) NOT NULL PRIMARY KEY,
    Status INTEGER DEFAULT 0,
    Comments TEXT,
    SN TEXT COLLATE NOCASE,
    VrDate DATETIME,
    EstablishTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime')),
    ModifiedTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime')),
    Organ_IID CHAR(38),
    Organ_Type INTEGER DEFAULT 0,
    Amount REAL DEFAULT 0,
    Cust_Name TEXT,
    Cust_Address TEXT,
    Cust_Phone TEXT,
    Cust_taxCode TEXT,
    Cust_Bankofdeposit TEXT,
    Cust_Acount TEXT,
    UseFor TEXT,
    InvoiceType INTEGER DEFAULT 0,
    EmployeeName TEXT
);
CREATE INDEX IX_VInInVoice_Date ON VInInVoice (VrDate, EstablishTime);
CREATE INDEX IX_VInInVoice_Status ON VInInVoice (Status, VrDate);
CREATE INDEX IX_VInInVoice_Organ ON VInInVoice (Organ_IID);

-- Stock rows and balances -----------------------------------------------------------------------

CREATE TABLE RWareIn (
    IID CHAR(38) NOT NULL PRIMARY KEY,
    ComeFrom TEXT,
    WareIID CHAR(38) NOT NULL,
    Amount REAL NOT NULL DEFAULT 0,
    PerPrice REAL DEFAULT 0,
    StoreRoomIID CHAR(38) NOT NULL,
    ProviderIID CHAR(38) DEFAULT '{00000000-0000-0000-0000-000000000000}',
    VrDate DATETIME,
    EstablishTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime')),
    Comments TEXT
);
-- The rows of a part: its history in posting order, and (covering) the per-part figures of the
-- stock lists that are not kept (recent price, a room's price and first and last receipt), which
-- group every row by part and read only these columns. One index serves both: each receipt line enters every index
-- led by the part at a page of its own, so a second one doubled what a posting writes.
CREATE INDEX IX_RWareIn_Ware ON RWareIn (WareIID, EstablishTime, VrDate, Amount, PerPrice, StoreRoomIID);
CREATE INDEX IX_RWareIn_ComeFrom ON RWareIn (ComeFrom);
CREATE INDEX IX_RWareIn_Provider ON RWareIn (ProviderIID, VrDate);
CREATE INDEX IX_RWareIn_Time ON RWareIn (EstablishTime);
CREATE INDEX IX_RWareIn_Date ON RWareIn (VrDate, EstablishTime);

CREATE TABLE RWareOut (
    IID CHAR(38) NOT NULL PRIMARY KEY,
    ComeFrom TEXT,
    WareIID CHAR(38) NOT NULL,
    Amount REAL NOT NULL DEFAULT 0,
    PerPrice REAL DEFAULT 0,
    StoreRoomIID CHAR(38) NOT NULL,
    CustomerIID CHAR(38) DEFAULT '{00000000-0000-0000-0000-000000000000}',
    VrDate DATETIME,
    EstablishTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f','now','localtime'))
);
CREATE INDEX IX_RWareOut_ComeFrom ON RWareOut (ComeFrom);
CREATE INDEX IX_RWareOut_Customer ON RWareOut (CustomerIID, EstablishTime);
CREATE INDEX IX_RWareOut_Time ON RWareOut (EstablishTime);
CREATE INDEX IX_RWareOut_Date ON RWareOut (VrDate, EstablishTime);
-- The rows of a part: the per-part figures of the stock lists that are not kept, and (with the
-- price and origin) the sales rows whose profit a receipt that moves the part's price takes
-- again. One index serves both: each issue line enters every index led by the part at a page
-- of its own.
CREATE INDEX IX_RWareOut_WareFigures ON RWareOut (WareIID, VrDate, Amount, StoreRoomIID, PerPrice, ComeFrom);

-- Part stock begin
-- Quantity in store per part and room, times 10000, so that adding and taking away stays exact.
-- A part's row with the empty room holds its kept figures (RWareFigure, see "Kept figures") and
-- always 0 in store: it sorts before the part's rooms and shares their page, so that a posting line
-- changes one page for the stock and the figures instead of one in each of two tables. A room's rows
-- are read by a pass over the table: no index led by the room (see "Stock row figures"). A room's
-- row keeps the figures of the receipts into that room as a part's row keeps them of all its
-- receipts, and the business date of the earliest: a room's list reads them with its rows.
-- Books made before get the table again, filled from their stock rows, when they are opened.
DROP TABLE IF EXISTS RWareStock;
CREATE TABLE RWareStock (
    WareIID CHAR(38) NOT NULL,
    StoreRoomIID CHAR(38) NOT NULL,
    Qty INTEGER NOT NULL DEFAULT 0,
    InQty INTEGER NOT NULL DEFAULT 0,
    InAmount INTEGER NOT NULL DEFAULT 0,
    OutQty INTEGER NOT NULL DEFAULT 0,
    InRows INTEGER NOT NULL DEFAULT 0,
    LastIn DATETIME,
    FirstIn DATETIME,
    PRIMARY KEY (WareIID, StoreRoomIID)
) WITHOUT ROWID;

-- Per part: quantity received with its price x quantity (times 10^8), quantity issued, the number of
-- receipt rows and the business date of the latest (what the stock lists show of every part).
DROP VIEW IF EXISTS RWareFigure;
CREATE VIEW RWareFigure AS
SELECT WareIID, InQty, InAmount, OutQty, InRows, LastIn FROM RWareStock WHERE StoreRoomIID = '';

-- Rebuilding the rooms' stock (older books keep a body that deletes every row) leaves the figures.
CREATE TRIGGER TR_RWareStock_KeepFigures BEFORE DELETE ON RWareStock WHEN OLD.StoreRoomIID = ''
BEGIN
    SELECT RAISE(IGNORE);
END;

-- The rooms' rows as the stock rows give them (what a rebuild of the rooms' stock writes).
DROP VIEW IF EXISTS QRoomStockFromRows;
CREATE VIEW QRoomStockFromRows AS
SELECT WareIID, StoreRoomIID, sum(Q) AS Qty, sum(InQ) AS InQty, sum(InA) AS InAmount, sum(N) AS InRows,
       max(D) AS LastIn, min(D) AS FirstIn FROM (
    SELECT WareIID, StoreRoomIID, CAST(round(Amount * 10000) AS INTEGER) AS Q,
           CAST(round(Amount * 10000) AS INTEGER) AS InQ,
           CAST(round(coalesce(PerPrice, 0) * 10000) AS INTEGER) * CAST(round(Amount * 10000) AS INTEGER) AS InA,
           1 AS N, VrDate AS D FROM RWareIn
    UNION ALL
    SELECT WareIID, StoreRoomIID, -CAST(round(Amount * 10000) AS INTEGER), 0, 0, 0, NULL FROM RWareOut)
GROUP BY WareIID, StoreRoomIID;

INSERT INTO RWareStock (WareIID, StoreRoomIID, Qty, InQty, InAmount, InRows, LastIn, FirstIn)
SELECT * FROM QRoomStockFromRows;

INSERT INTO RWareStock (WareIID, StoreRoomIID, InQty, InAmount, OutQty, InRows, LastIn)
SELECT WareIID, '', sum(InQty), sum(InAmount), sum(OutQty), sum(InRows), max(LastIn) FROM (
    SELECT WareIID, CAST(round(Amount * 10000) AS INTEGER) AS InQty,
           CAST(round(coalesce(PerPrice, 0) * 10000) AS INTEGER) * CAST(round(Amount * 10000) AS INTEGER) AS InAmount,
           0 AS OutQty, 1 AS InRows, VrDate AS LastIn FROM RWareIn
    UNION ALL
    SELECT WareIID, 0, 0, CAST(round(Amount * 10000) AS INTEGER), 0, NULL FROM RWareOut)
GROUP BY WareIID;

-- What a receipt row adds to its room's row (N = 1) or takes away (N = -1): the stock and the
-- receipt, with the dates of the latest and the earliest. A row taken away that may have been either
-- leaves the dates to the rows left (the stock rows' triggers run after the row is gone or changed).
-- A row dated only after it was written (see TR_RWareIn_VrDate) is taken away and added again, which
-- may run before its insert trigger has written the room's row: every change writes the row, so that
-- the changes add up whatever their order.
DROP VIEW IF EXISTS QRoomInChange;
CREATE VIEW QRoomInChange AS
SELECT WareIID, StoreRoomIID, 0.0 AS Qty, 0.0 AS PerPrice, LastIn AS VrDate, 0 AS N FROM RWareStock WHERE 0;

DROP TRIGGER IF EXISTS TR_QRoomInChange;
CREATE TRIGGER TR_QRoomInChange INSTEAD OF INSERT ON QRoomInChange
BEGIN
    INSERT INTO RWareStock (WareIID, StoreRoomIID, Qty, InQty, InAmount, InRows, LastIn, FirstIn)
    VALUES (NEW.WareIID, NEW.StoreRoomIID, NEW.N * CAST(round(coalesce(NEW.Qty, 0) * 10000) AS INTEGER),
            NEW.N * CAST(round(coalesce(NEW.Qty, 0) * 10000) AS INTEGER),
            NEW.N * CAST(round(coalesce(NEW.PerPrice, 0) * 10000) AS INTEGER) * CAST(round(coalesce(NEW.Qty, 0) * 10000) AS INTEGER),
            NEW.N, CASE WHEN NEW.N > 0 THEN NEW.VrDate END, CASE WHEN NEW.N > 0 THEN NEW.VrDate END)
    ON CONFLICT (WareIID, StoreRoomIID) DO UPDATE SET Qty = Qty + excluded.Qty, InQty = InQty + excluded.InQty,
        InAmount = InAmount + excluded.InAmount, InRows = InRows + excluded.InRows,
        LastIn = CASE WHEN LastIn IS NULL OR excluded.LastIn > LastIn THEN coalesce(excluded.LastIn, LastIn) ELSE LastIn END,
        FirstIn = CASE WHEN FirstIn IS NULL OR excluded.FirstIn < FirstIn THEN coalesce(excluded.FirstIn, FirstIn) ELSE FirstIn END;
    UPDATE RWareStock SET
        LastIn = (SELECT max(VrDate) FROM RWareIn WHERE WareIID = NEW.WareIID AND StoreRoomIID = NEW.StoreRoomIID),
        FirstIn = (SELECT min(VrDate) FROM RWareIn WHERE WareIID = NEW.WareIID AND StoreRoomIID = NEW.StoreRoomIID)
    WHERE NEW.N < 0 AND WareIID = NEW.WareIID AND StoreRoomIID = NEW.StoreRoomIID
      AND (NEW.VrDate >= LastIn OR NEW.VrDate <= FirstIn);
END;

DROP TRIGGER IF EXISTS TR_RWareIn_Insert;
CREATE TRIGGER TR_RWareIn_Insert AFTER INSERT ON RWareIn
BEGIN
    INSERT INTO QRoomInChange VALUES (NEW.WareIID, NEW.StoreRoomIID, NEW.Amount, NEW.PerPrice, NEW.VrDate, 1);
END;

DROP TRIGGER IF EXISTS TR_RWareIn_Delete;
CREATE TRIGGER TR_RWareIn_Delete AFTER DELETE ON RWareIn
BEGIN
    INSERT INTO QRoomInChange VALUES (OLD.WareIID, OLD.StoreRoomIID, OLD.Amount, OLD.PerPrice, OLD.VrDate, -1);
END;

DROP TRIGGER IF EXISTS TR_RWareIn_Update;
CREATE TRIGGER TR_RWareIn_Update AFTER UPDATE OF WareIID, StoreRoomIID, Amount, PerPrice, VrDate ON RWareIn
BEGIN
    INSERT INTO QRoomInChange VALUES (OLD.WareIID, OLD.StoreRoomIID, OLD.Amount, OLD.PerPrice, OLD.VrDate, -1);
    INSERT INTO QRoomInChange VALUES (NEW.WareIID, NEW.StoreRoomIID, NEW.Amount, NEW.PerPrice, NEW.VrDate, 1);
END;

DROP TRIGGER IF EXISTS TR_RWareOut_Insert;
CREATE TRIGGER TR_RWareOut_Insert AFTER INSERT ON RWareOut
BEGIN
    INSERT INTO RWareStock (WareIID, StoreRoomIID, Qty)
    VALUES (NEW.WareIID, NEW.StoreRoomIID, -CAST(round(coalesce(NEW.Amount, 0) * 10000) AS INTEGER))
    ON CONFLICT (WareIID, StoreRoomIID) DO UPDATE SET Qty = Qty + excluded.Qty;
END;

DROP TRIGGER IF EXISTS TR_RWareOut_Delete;
CREATE TRIGGER TR_RWareOut_Delete AFTER DELETE ON RWareOut
BEGIN
    UPDATE RWareStock SET Qty = Qty + CAST(round(coalesce(OLD.Amount, 0) * 10000) AS INTEGER)
    WHERE WareIID = OLD.WareIID AND StoreRoomIID = OLD.StoreRoomIID;
END;

DROP TRIGGER IF EXISTS TR_RWareOut_Update;
CREATE TRIGGER TR_RWareOut_Update AFTER UPDATE OF WareIID, StoreRoomIID, Amount ON RWareOut
BEGIN
    UPDATE RWareStock SET Qty = Qty + CAST(round(coalesce(OLD.Amount, 0) * 10000) AS INTEGER)
    WHERE WareIID = OLD.WareIID AND StoreRoomIID = OLD.StoreRoomIID;
    INSERT INTO RWareStock (WareIID, StoreRoomIID, Qty)
    VALUES (NEW.WareIID, NEW.StoreRoomIID, -CAST(round(coalesce(NEW.Amount, 0) * 10000) AS INTEGER))
    ON CONFLICT (WareIID, StoreRoomIID) DO UPDATE SET Qty = Qty + excluded.Qty;
END;
-- Part stock end

-- A stock-take row names no business date: it is dated by its EstablishTime.
CREATE TRIGGER TR_RWareIn_VrDate AFTER INSERT ON RWareIn WHEN NEW.VrDate IS NULL
BEGIN
    UPDATE RWareIn SET VrDate = substr(NEW.EstablishTime, 1, 10) || ' 00:00:00.000' WHERE IID = NEW.IID;
END;

-- Kept figures begin
-- What the business analysis reads, kept up to date by triggers as stock rows and documents are
-- written, posted, voided and deleted, so that no figure sums the whole history when it is shown.
-- Books made before these tables get them, filled from their history, when they are opened. Money
-- and quantities are kept times 10000 and price x quantity times 10^8, so that adding and taking
-- away stays exact; a month is year*100+month, 0 for what has no business date.

-- Per part: the figure rows of RWareStock (see "Part stock"), filled with it.

-- Per month: the counted documents (posted, rechecked, reversed and red copies) and their sums
-- (I receipts, O issues, P paid, R received, C charges, ID and OD discounts, J fund vouchers' income
-- less expense), and the gross profit
-- of its sales issue rows, each row's quantity x (sale price - the part's present weighted purchase
-- price) rounded to four decimals.
-- Rebuilt whole below, so a book made before one of its columns gets the table as it is now.
DROP TABLE IF EXISTS RBookMonth;
CREATE TABLE RBookMonth (
    Ym INTEGER NOT NULL PRIMARY KEY,
    Docs INTEGER NOT NULL DEFAULT 0,
    I INTEGER NOT NULL DEFAULT 0,
    O INTEGER NOT NULL DEFAULT 0,
    P INTEGER NOT NULL DEFAULT 0,
    R INTEGER NOT NULL DEFAULT 0,
    C INTEGER NOT NULL DEFAULT 0,
    ID INTEGER NOT NULL DEFAULT 0,
    OD INTEGER NOT NULL DEFAULT 0,
    Profit INTEGER NOT NULL DEFAULT 0,
    J INTEGER NOT NULL DEFAULT 0
);

-- The profit of every sales issue row at its part's present weighted price, in ten-thousandths,
-- rounded half away from zero exactly: quantity a x (price p - received amount A / quantity Q) is
-- a x X / D with X = p x Q - A and D = Q x 10000, worked out in integers that stay within 64 bits
-- while a part's received quantity stays below 9.2 million and a row's quantity times it below
-- 9.2e10 (beyond, SQLite goes on in floating point). A weighted price in floating point rounded
-- ties either way, so that the kept months and their recomputation differed by 0.0001 a row.
-- Ties are what ordinary prices give: 2 at 6.3070 and 2 at 12.7313 average 9.51915.
-- a x r / D (r = X % D) is split as a = a1 x 10000 + a0 so that no product leaves 64 bits; every
-- term has the sign of a x X.
DROP VIEW IF EXISTS QSaleRowProfit;
CREATE VIEW QSaleRowProfit AS
SELECT IID, WareIID, Ym,
       a * q + a1 * q2 + (a1 * r2 + a0 * r) / D
       + sign((a1 * r2 + a0 * r) % D) * ((abs((a1 * r2 + a0 * r) % D) + D / 2) / D) AS Profit
FROM (SELECT IID, WareIID, Ym, a, a / 10000 AS a1, a % 10000 AS a0, D, X / D AS q, X % D AS r,
             (X % D) * 10000 / D AS q2, (X % D) * 10000 % D AS r2
      FROM (SELECT o.IID, o.WareIID,
                   coalesce(CAST(substr(o.VrDate, 1, 4) AS INTEGER) * 100 + CAST(substr(o.VrDate, 6, 2) AS INTEGER), 0) AS Ym,
                   CAST(round(o.Amount * 10000) AS INTEGER) AS a,
                   CASE WHEN coalesce(f.InQty, 0) = 0 THEN CAST(round(o.PerPrice * 10000) AS INTEGER)
                        ELSE (CAST(round(o.PerPrice * 10000) AS INTEGER) * f.InQty - f.InAmount) * sign(f.InQty) END AS X,
                   CASE WHEN coalesce(f.InQty, 0) = 0 THEN 10000 ELSE abs(f.InQty) * 10000 END AS D
            FROM RWareOut o LEFT JOIN RWareFigure f ON f.WareIID = o.WareIID
            WHERE substr(o.ComeFrom, 1, 38) = '{3E165566-9713-429F-A1A0-CC6BB7FDC105}'));

-- Per customer and provider: the counted documents less the money (without the opening amount).
CREATE TABLE IF NOT EXISTS RCustomerBalance (
    Customer_IID CHAR(38) NOT NULL PRIMARY KEY,
    Amount INTEGER NOT NULL DEFAULT 0
) WITHOUT ROWID;

CREATE TABLE IF NOT EXISTS RProviderBalance (
    Provider_IID CHAR(38) NOT NULL PRIMARY KEY,
    Amount INTEGER NOT NULL DEFAULT 0
) WITHOUT ROWID;

-- Filled from the history (empty in a new book). The section may run again on a book that has the
-- tables: it then rebuilds them.
DELETE FROM RBookMonth;
DELETE FROM RCustomerBalance;
DELETE FROM RProviderBalance;

INSERT INTO RBookMonth (Ym, Docs, I, O, P, R, C, ID, OD)
SELECT coalesce(CAST(substr(VrDate, 1, 4) AS INTEGER) * 100 + CAST(substr(VrDate, 6, 2) AS INTEGER), 0),
       count(*), sum(I), sum(O), sum(P), sum(R), sum(C), sum(ID), sum(OD) FROM (
    SELECT VrDate, CAST(round((WareAmount + Freight) * 10000) AS INTEGER) AS I, 0 AS O, 0 AS P, 0 AS R, 0 AS C,
           CAST(round((WareAmountbeforeDiscount - WareAmount) * 10000) AS INTEGER) AS ID, 0 AS OD
    FROM VInStoreRoom WHERE Status IN (0, 1, -3, -4)
    UNION ALL
    SELECT VrDate, 0, CAST(round((WareAmount + Freight) * 10000) AS INTEGER), 0, 0, 0, 0,
           CAST(round((WareAmountbeforeDiscount - WareAmount) * 10000) AS INTEGER)
    FROM VOutStoreRoom WHERE Status IN (0, 1, -3, -4)
    UNION ALL
    SELECT VrDate, 0, 0, CAST(round(Amount * 10000) AS INTEGER), 0, 0, 0, 0 FROM VPayMoney WHERE Status IN (0, 1, -3, -4)
    UNION ALL
    SELECT VrDate, 0, 0, 0, CAST(round(Amount * 10000) AS INTEGER), 0, 0, 0 FROM VReceiveMoney WHERE Status IN (0, 1, -3, -4)
    UNION ALL
    SELECT VrDate, 0, 0, 0, 0, CAST(round(Amount * 10000) AS INTEGER), 0, 0 FROM VCharge WHERE Status IN (0, 1, -3, -4))
GROUP BY 1;

INSERT INTO RBookMonth (Ym, Docs, J)
SELECT coalesce(CAST(substr(VrDate, 1, 4) AS INTEGER) * 100 + CAST(substr(VrDate, 6, 2) AS INTEGER), 0), count(*),
       sum(CASE WHEN Direction <> 0 THEN 1 ELSE -1 END * CAST(round(Amount * 10000) AS INTEGER))
FROM VJournalAccount WHERE Status IN (0, 1, -3, -4) GROUP BY 1
ON CONFLICT (Ym) DO UPDATE SET Docs = Docs + excluded.Docs, J = excluded.J;

INSERT INTO RBookMonth (Ym, Profit)
SELECT Ym, coalesce(sum(Profit), 0) FROM QSaleRowProfit GROUP BY Ym
ON CONFLICT (Ym) DO UPDATE SET Profit = excluded.Profit;

INSERT INTO RCustomerBalance (Customer_IID, Amount)
SELECT Customer_IID, sum(A) FROM (
    SELECT Customer_IID, CAST(round((WareAmount + Freight) * 10000) AS INTEGER) AS A FROM VOutStoreRoom
    WHERE Status IN (0, 1, -3, -4) AND Customer_IID IS NOT NULL
    UNION ALL
    SELECT Customer_IID, -CAST(round(Amount * 10000) AS INTEGER) FROM VReceiveMoney
    WHERE Status IN (0, 1, -3, -4) AND Customer_IID IS NOT NULL)
GROUP BY Customer_IID;

INSERT INTO RProviderBalance (Provider_IID, Amount)
SELECT Provider_IID, sum(A) FROM (
    SELECT Provider_IID, CAST(round((WareAmount + Freight) * 10000) AS INTEGER) AS A FROM VInStoreRoom
    WHERE Status IN (0, 1, -3, -4) AND Provider_IID IS NOT NULL
    UNION ALL
    SELECT Provider_IID, -CAST(round(Amount * 10000) AS INTEGER) FROM VPayMoney
    WHERE Status IN (0, 1, -3, -4) AND Provider_IID IS NOT NULL)
GROUP BY Provider_IID;

-- Changes are written into these views; their triggers apply them to the kept figures. Quantities
-- and amounts come signed (a row taken away counts negative) and as the stock rows hold them.
DROP VIEW IF EXISTS QWareInChange;
CREATE VIEW QWareInChange AS
SELECT WareIID, 0.0 AS Qty, 0.0 AS PerPrice, NULL AS VrDate, 0 AS InRows FROM RWareFigure WHERE 0;
DROP VIEW IF EXISTS QWareOutChange;
CREATE VIEW QWareOutChange AS
SELECT WareIID, 0.0 AS Qty, 0.0 AS PerPrice, NULL AS VrDate, '' AS ComeFrom FROM RWareFigure WHERE 0;
DROP VIEW IF EXISTS QBookChange;
CREATE VIEW QBookChange AS
SELECT NULL AS VrDate, 0 AS Docs, 0.0 AS I, 0.0 AS O, 0.0 AS P, 0.0 AS R, 0.0 AS C, 0.0 AS ID, 0.0 AS OD,
       '' AS Customer_IID, '' AS Provider_IID FROM RBookMonth WHERE 0;

-- Stock row figures begin
-- Every sales row's profit in the months is the one QSaleRowProfit gives it at its part's present
-- price: quantity a x (price - received amount / received quantity) rounded half away from zero, or
-- a x X / D in integers (see QSaleRowProfit). Where a x X stays within 62 bits (every ordinary row)
-- the rounded quotient is worked out directly; beyond, it is split as QSaleRowProfit splits it.
-- A receipt row that moves the price takes each of the part's sales rows once, with its profit
-- at the new price (the figures with the row) less the one at the old price (the figures without
-- it). The price stays when the row's price is the weighted price and the part has received
-- quantity before and after.
-- The sales rows' terms are worked out once per row ("LIMIT -1 OFFSET 0" keeps the engine from
-- merging the levels): merged, every use of a column of the level below repeated its expression.
DROP TRIGGER IF EXISTS TR_QWareInChange;
CREATE TRIGGER TR_QWareInChange INSTEAD OF INSERT ON QWareInChange
BEGIN
    INSERT INTO RWareStock (WareIID, StoreRoomIID, InQty, InAmount, InRows, LastIn)
    VALUES (NEW.WareIID, '', CAST(round(NEW.Qty * 10000) AS INTEGER),
            CAST(round(NEW.PerPrice * 10000) AS INTEGER) * CAST(round(NEW.Qty * 10000) AS INTEGER), NEW.InRows,
            CASE WHEN NEW.InRows > 0 THEN NEW.VrDate END)
    ON CONFLICT (WareIID, StoreRoomIID) DO UPDATE SET InQty = InQty + excluded.InQty, InAmount = InAmount + excluded.InAmount,
        InRows = InRows + excluded.InRows,
        LastIn = CASE WHEN LastIn IS NULL OR excluded.LastIn > LastIn THEN coalesce(excluded.LastIn, LastIn) ELSE LastIn END;
    INSERT INTO RBookMonth (Ym, Profit)
    SELECT Ym, sum(CASE WHEN a = 0 OR abs(Xn) <= 4611686018427387903 / abs(a) THEN (a * Xn + sign(a * Xn) * (Dn / 2)) / Dn
                        ELSE a * (Xn / Dn) + (a / 10000) * ((Xn % Dn) * 10000 / Dn) + ((a / 10000) * ((Xn % Dn) * 10000 % Dn) + (a % 10000) * (Xn % Dn)) / Dn
                             + sign(((a / 10000) * ((Xn % Dn) * 10000 % Dn) + (a % 10000) * (Xn % Dn)) % Dn) * ((abs(((a / 10000) * ((Xn % Dn) * 10000 % Dn) + (a % 10000) * (Xn % Dn)) % Dn) + Dn / 2) / Dn) END
                   - CASE WHEN a = 0 OR abs(Xo) <= 4611686018427387903 / abs(a) THEN (a * Xo + sign(a * Xo) * (Do / 2)) / Do
                          ELSE a * (Xo / Do) + (a / 10000) * ((Xo % Do) * 10000 / Do) + ((a / 10000) * ((Xo % Do) * 10000 % Do) + (a % 10000) * (Xo % Do)) / Do
                             + sign(((a / 10000) * ((Xo % Do) * 10000 % Do) + (a % 10000) * (Xo % Do)) % Do) * ((abs(((a / 10000) * ((Xo % Do) * 10000 % Do) + (a % 10000) * (Xo % Do)) % Do) + Do / 2) / Do) END)
    FROM (SELECT o.Ym, o.a,
                 CASE WHEN w.Qn = 0 THEN o.p ELSE (o.p * w.Qn - w.An) * sign(w.Qn) END AS Xn,
                 CASE WHEN w.Qn = 0 THEN 10000 ELSE abs(w.Qn) * 10000 END AS Dn,
                 CASE WHEN w.Qo = 0 THEN o.p ELSE (o.p * w.Qo - w.Ao) * sign(w.Qo) END AS Xo,
                 CASE WHEN w.Qo = 0 THEN 10000 ELSE abs(w.Qo) * 10000 END AS Do
          FROM (SELECT InQty AS Qn, InAmount AS An, InQty - dq AS Qo, InAmount - dq * P AS Ao
                FROM (SELECT InQty, InAmount, CAST(round(NEW.Qty * 10000) AS INTEGER) AS dq,
                             CAST(round(NEW.PerPrice * 10000) AS INTEGER) AS P
                      FROM RWareFigure WHERE WareIID = NEW.WareIID)
                WHERE InQty = 0 OR InQty - dq = 0 OR P * InQty <> InAmount
                LIMIT -1 OFFSET 0) w
          CROSS JOIN (SELECT coalesce(CAST(substr(VrDate, 1, 4) AS INTEGER) * 100 + CAST(substr(VrDate, 6, 2) AS INTEGER), 0) AS Ym,
                             CAST(round(Amount * 10000) AS INTEGER) AS a, CAST(round(PerPrice * 10000) AS INTEGER) AS p
                      FROM RWareOut WHERE WareIID = NEW.WareIID
                        AND substr(ComeFrom, 1, 38) = '{3E165566-9713-429F-A1A0-CC6BB7FDC105}'
                      LIMIT -1 OFFSET 0) o
          LIMIT -1 OFFSET 0)
    GROUP BY Ym
    ON CONFLICT (Ym) DO UPDATE SET Profit = Profit + excluded.Profit;
    -- A row taken away may have been the latest: the rows left say which is (the trigger runs after
    -- the row is gone or changed).
    UPDATE RWareStock SET LastIn = (SELECT max(VrDate) FROM RWareIn WHERE WareIID = NEW.WareIID)
    WHERE NEW.InRows < 0 AND WareIID = NEW.WareIID AND StoreRoomIID = '' AND NEW.VrDate >= LastIn;
END;

-- An issue row adds its quantity to its part's figures and, a sales row, its profit to its month;
-- taken away (negative quantity), it takes both away. Its values come with the change, so the row is
-- not read again; the profit needs only the part's received figures, which issue rows leave alone.
DROP TRIGGER IF EXISTS TR_QWareOutChange;
CREATE TRIGGER TR_QWareOutChange INSTEAD OF INSERT ON QWareOutChange
BEGIN
    INSERT INTO RWareStock (WareIID, StoreRoomIID, OutQty) VALUES (NEW.WareIID, '', CAST(round(NEW.Qty * 10000) AS INTEGER))
    ON CONFLICT (WareIID, StoreRoomIID) DO UPDATE SET OutQty = OutQty + excluded.OutQty;
    INSERT INTO RBookMonth (Ym, Profit)
    SELECT Ym, CASE WHEN a = 0 OR abs(X) <= 4611686018427387903 / abs(a) THEN (a * X + sign(a * X) * (D / 2)) / D
                    ELSE a * (X / D) + (a / 10000) * ((X % D) * 10000 / D) + ((a / 10000) * ((X % D) * 10000 % D) + (a % 10000) * (X % D)) / D
                             + sign(((a / 10000) * ((X % D) * 10000 % D) + (a % 10000) * (X % D)) % D) * ((abs(((a / 10000) * ((X % D) * 10000 % D) + (a % 10000) * (X % D)) % D) + D / 2) / D) END
    FROM (SELECT coalesce(CAST(substr(NEW.VrDate, 1, 4) AS INTEGER) * 100 + CAST(substr(NEW.VrDate, 6, 2) AS INTEGER), 0) AS Ym,
                 CAST(round(NEW.Qty * 10000) AS INTEGER) AS a,
                 CASE WHEN coalesce(f.InQty, 0) = 0 THEN CAST(round(NEW.PerPrice * 10000) AS INTEGER)
                      ELSE (CAST(round(NEW.PerPrice * 10000) AS INTEGER) * f.InQty - f.InAmount) * sign(f.InQty) END AS X,
                 CASE WHEN coalesce(f.InQty, 0) = 0 THEN 10000 ELSE abs(f.InQty) * 10000 END AS D
          FROM (SELECT 1) LEFT JOIN RWareFigure f ON f.WareIID = NEW.WareIID
          WHERE substr(NEW.ComeFrom, 1, 38) = '{3E165566-9713-429F-A1A0-CC6BB7FDC105}'
          LIMIT -1 OFFSET 0)
    WHERE 1
    ON CONFLICT (Ym) DO UPDATE SET Profit = Profit + excluded.Profit;
END;

-- Books made before kept the sales rows' profit by triggers of their own that read the row again,
-- and the stock per room and part also in an index led by the room: a posting line's new room
-- entered it at a page of its own, while a room's list reads a fifth of the stock table by it and
-- reads the whole table about as fast.
DROP INDEX IF EXISTS IX_RWareStock_Room;
DROP VIEW IF EXISTS QSaleProfitChange;
DROP TRIGGER IF EXISTS TR_RWareOut_ProfitInsert;
DROP TRIGGER IF EXISTS TR_RWareOut_ProfitDelete;
DROP TRIGGER IF EXISTS TR_RWareOut_ProfitBeforeUpdate;
DROP TRIGGER IF EXISTS TR_RWareOut_ProfitAfterUpdate;
-- Stock row figures end

DROP TRIGGER IF EXISTS TR_QBookChange;
CREATE TRIGGER TR_QBookChange INSTEAD OF INSERT ON QBookChange
BEGIN
    INSERT INTO RBookMonth (Ym, Docs, I, O, P, R, C, ID, OD)
    VALUES (coalesce(CAST(substr(NEW.VrDate, 1, 4) AS INTEGER) * 100 + CAST(substr(NEW.VrDate, 6, 2) AS INTEGER), 0),
            NEW.Docs, NEW.Docs * CAST(round(coalesce(NEW.I, 0) * 10000) AS INTEGER), NEW.Docs * CAST(round(coalesce(NEW.O, 0) * 10000) AS INTEGER),
            NEW.Docs * CAST(round(coalesce(NEW.P, 0) * 10000) AS INTEGER), NEW.Docs * CAST(round(coalesce(NEW.R, 0) * 10000) AS INTEGER),
            NEW.Docs * CAST(round(coalesce(NEW.C, 0) * 10000) AS INTEGER), NEW.Docs * CAST(round(coalesce(NEW.ID, 0) * 10000) AS INTEGER),
            NEW.Docs * CAST(round(coalesce(NEW.OD, 0) * 10000) AS INTEGER))
    ON CONFLICT (Ym) DO UPDATE SET Docs = Docs + excluded.Docs, I = I + excluded.I, O = O + excluded.O,
        P = P + excluded.P, R = R + excluded.R, C = C + excluded.C, ID = ID + excluded.ID, OD = OD + excluded.OD;
    INSERT INTO RCustomerBalance (Customer_IID, Amount)
    SELECT NEW.Customer_IID, NEW.Docs * (CAST(round(coalesce(NEW.O, 0) * 10000) AS INTEGER) - CAST(round(coalesce(NEW.R, 0) * 10000) AS INTEGER))
    WHERE NEW.Customer_IID IS NOT NULL
    ON CONFLICT (Customer_IID) DO UPDATE SET Amount = Amount + excluded.Amount;
    INSERT INTO RProviderBalance (Provider_IID, Amount)
    SELECT NEW.Provider_IID, NEW.Docs * (CAST(round(coalesce(NEW.I, 0) * 10000) AS INTEGER) - CAST(round(coalesce(NEW.P, 0) * 10000) AS INTEGER))
    WHERE NEW.Provider_IID IS NOT NULL
    ON CONFLICT (Provider_IID) DO UPDATE SET Amount = Amount + excluded.Amount;
END;

DROP TRIGGER IF EXISTS TR_RWareIn_FigureInsert;
CREATE TRIGGER TR_RWareIn_FigureInsert AFTER INSERT ON RWareIn
BEGIN
    INSERT INTO QWareInChange VALUES (NEW.WareIID, NEW.Amount, coalesce(NEW.PerPrice, 0), NEW.VrDate, 1);
END;
DROP TRIGGER IF EXISTS TR_RWareIn_FigureDelete;
CREATE TRIGGER TR_RWareIn_FigureDelete AFTER DELETE ON RWareIn
BEGIN
    INSERT INTO QWareInChange VALUES (OLD.WareIID, -OLD.Amount, coalesce(OLD.PerPrice, 0), OLD.VrDate, -1);
END;
DROP TRIGGER IF EXISTS TR_RWareIn_FigureUpdate;
CREATE TRIGGER TR_RWareIn_FigureUpdate AFTER UPDATE OF WareIID, Amount, PerPrice, VrDate ON RWareIn
BEGIN
    INSERT INTO QWareInChange VALUES (OLD.WareIID, -OLD.Amount, coalesce(OLD.PerPrice, 0), OLD.VrDate, -1);
    INSERT INTO QWareInChange VALUES (NEW.WareIID, NEW.Amount, coalesce(NEW.PerPrice, 0), NEW.VrDate, 1);
END;

DROP TRIGGER IF EXISTS TR_RWareOut_FigureInsert;
CREATE TRIGGER TR_RWareOut_FigureInsert AFTER INSERT ON RWareOut
BEGIN
    INSERT INTO QWareOutChange VALUES (NEW.WareIID, NEW.Amount, NEW.PerPrice, NEW.VrDate, NEW.ComeFrom);
END;
DROP TRIGGER IF EXISTS TR_RWareOut_FigureDelete;
CREATE TRIGGER TR_RWareOut_FigureDelete AFTER DELETE ON RWareOut
BEGIN
    INSERT INTO QWareOutChange VALUES (OLD.WareIID, -OLD.Amount, OLD.PerPrice, OLD.VrDate, OLD.ComeFrom);
END;
DROP TRIGGER IF EXISTS TR_RWareOut_FigureUpdate;
CREATE TRIGGER TR_RWareOut_FigureUpdate AFTER UPDATE OF WareIID, Amount, PerPrice, VrDate, ComeFrom ON RWareOut
BEGIN
    INSERT INTO QWareOutChange VALUES (OLD.WareIID, -OLD.Amount, OLD.PerPrice, OLD.VrDate, OLD.ComeFrom);
    INSERT INTO QWareOutChange VALUES (NEW.WareIID, NEW.Amount, NEW.PerPrice, NEW.VrDate, NEW.ComeFrom);
END;

-- A counted document adds its sums to its month and its partner's balance; voided, deleted or
-- changed, it takes the old ones away first.

DROP TRIGGER IF EXISTS TR_VInStoreRoom_Figure_Insert;
CREATE TRIGGER TR_VInStoreRoom_Figure_Insert AFTER INSERT ON VInStoreRoom
BEGIN
    INSERT INTO QBookChange SELECT NEW.VrDate, 1, NEW.WareAmount + NEW.Freight, 0, 0, 0, 0, NEW.WareAmountbeforeDiscount - NEW.WareAmount, 0, NULL, NEW.Provider_IID WHERE NEW.Status IN (0, 1, -3, -4);
END;

DROP TRIGGER IF EXISTS TR_VInStoreRoom_Figure_Delete;
CREATE TRIGGER TR_VInStoreRoom_Figure_Delete AFTER DELETE ON VInStoreRoom
BEGIN
    INSERT INTO QBookChange SELECT OLD.VrDate, -1, OLD.WareAmount + OLD.Freight, 0, 0, 0, 0, OLD.WareAmountbeforeDiscount - OLD.WareAmount, 0, NULL, OLD.Provider_IID WHERE OLD.Status IN (0, 1, -3, -4);
END;

DROP TRIGGER IF EXISTS TR_VInStoreRoom_Figure_Update;
CREATE TRIGGER TR_VInStoreRoom_Figure_Update AFTER UPDATE OF Status, VrDate, WareAmount, WareAmountbeforeDiscount, Freight, Provider_IID ON VInStoreRoom
BEGIN
    INSERT INTO QBookChange SELECT OLD.VrDate, -1, OLD.WareAmount + OLD.Freight, 0, 0, 0, 0, OLD.WareAmountbeforeDiscount - OLD.WareAmount, 0, NULL, OLD.Provider_IID WHERE OLD.Status IN (0, 1, -3, -4);
    INSERT INTO QBookChange SELECT NEW.VrDate, 1, NEW.WareAmount + NEW.Freight, 0, 0, 0, 0, NEW.WareAmountbeforeDiscount - NEW.WareAmount, 0, NULL, NEW.Provider_IID WHERE NEW.Status IN (0, 1, -3, -4);
END;

DROP TRIGGER IF EXISTS TR_VOutStoreRoom_Figure_Insert;
CREATE TRIGGER TR_VOutStoreRoom_Figure_Insert AFTER INSERT ON VOutStoreRoom
BEGIN
    INSERT INTO QBookChange SELECT NEW.VrDate, 1, 0, NEW.WareAmount + NEW.Freight, 0, 0, 0, 0, NEW.WareAmountbeforeDiscount - NEW.WareAmount, NEW.Customer_IID, NULL WHERE NEW.Status IN (0, 1, -3, -4);
END;

DROP TRIGGER IF EXISTS TR_VOutStoreRoom_Figure_Delete;
CREATE TRIGGER TR_VOutStoreRoom_Figure_Delete AFTER DELETE ON VOutStoreRoom
BEGIN
    INSERT INTO QBookChange SELECT OLD.VrDate, -1, 0, OLD.WareAmount + OLD.Freight, 0, 0, 0, 0, OLD.WareAmountbeforeDiscount - OLD.WareAmount, OLD.Customer_IID, NULL WHERE OLD.Status IN (0, 1, -3, -4);
END;

DROP TRIGGER IF EXISTS TR_VOutStoreRoom_Figure_Update;
CREATE TRIGGER TR_VOutStoreRoom_Figure_Update AFTER UPDATE OF Status, VrDate, WareAmount, WareAmountbeforeDiscount, Freight, Customer_IID ON VOutStoreRoom
BEGIN
    INSERT INTO QBookChange SELECT OLD.VrDate, -1, 0, OLD.WareAmount + OLD.Freight, 0, 0, 0, 0, OLD.WareAmountbeforeDiscount - OLD.WareAmount, OLD.Customer_IID, NULL WHERE OLD.Status IN (0, 1, -3, -4);
    INSERT INTO QBookChange SELECT NEW.VrDate, 1, 0, NEW.WareAmount + NEW.Freight, 0, 0, 0, 0, NEW.WareAmountbeforeDiscount - NEW.WareAmount, NEW.Customer_IID, NULL WHERE NEW.Status IN (0, 1, -3, -4);
END;

DROP TRIGGER IF EXISTS TR_VPayMoney_Figure_Insert;
CREATE TRIGGER TR_VPayMoney_Figure_Insert AFTER INSERT ON VPayMoney
BEGIN
    INSERT INTO QBookChange SELECT NEW.VrDate, 1, 0, 0, NEW.Amount, 0, 0, 0, 0, NULL, NEW.Provider_IID WHERE NEW.Status IN (0, 1, -3, -4);
END;

DROP TRIGGER IF EXISTS TR_VPayMoney_Figure_Delete;
CREATE TRIGGER TR_VPayMoney_Figure_Delete AFTER DELETE ON VPayMoney
BEGIN
    INSERT INTO QBookChange SELECT OLD.VrDate, -1, 0, 0, OLD.Amount, 0, 0, 0, 0, NULL, OLD.Provider_IID WHERE OLD.Status IN (0, 1, -3, -4);
END;

DROP TRIGGER IF EXISTS TR_VPayMoney_Figure_Update;
CREATE TRIGGER TR_VPayMoney_Figure_Update AFTER UPDATE OF Status, VrDate, Amount, Provider_IID ON VPayMoney
BEGIN
    INSERT INTO QBookChange SELECT OLD.VrDate, -1, 0, 0, OLD.Amount, 0, 0, 0, 0, NULL, OLD.Provider_IID WHERE OLD.Status IN (0, 1, -3, -4);
    INSERT INTO QBookChange SELECT NEW.VrDate, 1, 0, 0, NEW.Amount, 0, 0, 0, 0, NULL, NEW.Provider_IID WHERE NEW.Status IN (0, 1, -3, -4);
END;

DROP TRIGGER IF EXISTS TR_VReceiveMoney_Figure_Insert;
CREATE TRIGGER TR_VReceiveMoney_Figure_Insert AFTER INSERT ON VReceiveMoney
BEGIN
    INSERT INTO QBookChange SELECT NEW.VrDate, 1, 0, 0, 0, NEW.Amount, 0, 0, 0, NEW.Customer_IID, NULL WHERE NEW.Status IN (0, 1, -3, -4);
END;

DROP TRIGGER IF EXISTS TR_VReceiveMoney_Figure_Delete;
CREATE TRIGGER TR_VReceiveMoney_Figure_Delete AFTER DELETE ON VReceiveMoney
BEGIN
    INSERT INTO QBookChange SELECT OLD.VrDate, -1, 0, 0, 0, OLD.Amount, 0, 0, 0, OLD.Customer_IID, NULL WHERE OLD.Status IN (0, 1, -3, -4);
END;

DROP TRIGGER IF EXISTS TR_VReceiveMoney_Figure_Update;
CREATE TRIGGER TR_VReceiveMoney_Figure_Update AFTER UPDATE OF Status, VrDate, Amount, Customer_IID ON VReceiveMoney
BEGIN
    INSERT INTO QBookChange SELECT OLD.VrDate, -1, 0, 0, 0, OLD.Amount, 0, 0, 0, OLD.Customer_IID, NULL WHERE OLD.Status IN (0, 1, -3, -4);
    INSERT INTO QBookChange SELECT NEW.VrDate, 1, 0, 0, 0, NEW.Amount, 0, 0, 0, NEW.Customer_IID, NULL WHERE NEW.Status IN (0, 1, -3, -4);
END;

DROP TRIGGER IF EXISTS TR_VCharge_Figure_Insert;
CREATE TRIGGER TR_VCharge_Figure_Insert AFTER INSERT ON VCharge
BEGIN
    INSERT INTO QBookChange SELECT NEW.VrDate, 1, 0, 0, 0, 0, NEW.Amount, 0, 0, NULL, NULL WHERE NEW.Status IN (0, 1, -3, -4);
END;

DROP TRIGGER IF EXISTS TR_VCharge_Figure_Delete;
CREATE TRIGGER TR_VCharge_Figure_Delete AFTER DELETE ON VCharge
BEGIN
    INSERT INTO QBookChange SELECT OLD.VrDate, -1, 0, 0, 0, 0, OLD.Amount, 0, 0, NULL, NULL WHERE OLD.Status IN (0, 1, -3, -4);
END;

DROP TRIGGER IF EXISTS TR_VCharge_Figure_Update;
CREATE TRIGGER TR_VCharge_Figure_Update AFTER UPDATE OF Status, VrDate, Amount ON VCharge
BEGIN
    INSERT INTO QBookChange SELECT OLD.VrDate, -1, 0, 0, 0, 0, OLD.Amount, 0, 0, NULL, NULL WHERE OLD.Status IN (0, 1, -3, -4);
    INSERT INTO QBookChange SELECT NEW.VrDate, 1, 0, 0, 0, 0, NEW.Amount, 0, 0, NULL, NULL WHERE NEW.Status IN (0, 1, -3, -4);
END;

-- A fund voucher adds its income or takes its expense from the month's money.
DROP VIEW IF EXISTS QJournalChange;
CREATE VIEW QJournalChange AS
SELECT NULL AS VrDate, 0 AS Docs, 0.0 AS J FROM RBookMonth WHERE 0;

DROP TRIGGER IF EXISTS TR_QJournalChange;
CREATE TRIGGER TR_QJournalChange INSTEAD OF INSERT ON QJournalChange
BEGIN
    INSERT INTO RBookMonth (Ym, Docs, J)
    VALUES (coalesce(CAST(substr(NEW.VrDate, 1, 4) AS INTEGER) * 100 + CAST(substr(NEW.VrDate, 6, 2) AS INTEGER), 0),
            NEW.Docs, NEW.Docs * CAST(round(coalesce(NEW.J, 0) * 10000) AS INTEGER))
    ON CONFLICT (Ym) DO UPDATE SET Docs = Docs + excluded.Docs, J = J + excluded.J;
END;

DROP TRIGGER IF EXISTS TR_VJournalAccount_Figure_Insert;
CREATE TRIGGER TR_VJournalAccount_Figure_Insert AFTER INSERT ON VJournalAccount
BEGIN
    INSERT INTO QJournalChange SELECT NEW.VrDate, 1, CASE WHEN NEW.Direction <> 0 THEN NEW.Amount ELSE -NEW.Amount END WHERE NEW.Status IN (0, 1, -3, -4);
END;

DROP TRIGGER IF EXISTS TR_VJournalAccount_Figure_Delete;
CREATE TRIGGER TR_VJournalAccount_Figure_Delete AFTER DELETE ON VJournalAccount
BEGIN
    INSERT INTO QJournalChange SELECT OLD.VrDate, -1, CASE WHEN OLD.Direction <> 0 THEN OLD.Amount ELSE -OLD.Amount END WHERE OLD.Status IN (0, 1, -3, -4);
END;

DROP TRIGGER IF EXISTS TR_VJournalAccount_Figure_Update;
CREATE TRIGGER TR_VJournalAccount_Figure_Update AFTER UPDATE OF Status, VrDate, Amount, Direction ON VJournalAccount
BEGIN
    INSERT INTO QJournalChange SELECT OLD.VrDate, -1, CASE WHEN OLD.Direction <> 0 THEN OLD.Amount ELSE -OLD.Amount END WHERE OLD.Status IN (0, 1, -3, -4);
    INSERT INTO QJournalChange SELECT NEW.VrDate, 1, CASE WHEN NEW.Direction <> 0 THEN NEW.Amount ELSE -NEW.Amount END WHERE NEW.Status IN (0, 1, -3, -4);
END;

-- Views over the kept figures.

DROP VIEW IF EXISTS QCustomerBalance;
CREATE VIEW QCustomerBalance AS
SELECT c.IID AS Customer_IID, (round(coalesce(c.ReceiveAble, 0) * 10000) + coalesce(b.Amount, 0)) / 10000 AS Amount
FROM ECustomer c LEFT JOIN RCustomerBalance b ON b.Customer_IID = c.IID;

DROP VIEW IF EXISTS QProviderBalance;
CREATE VIEW QProviderBalance AS
SELECT p.IID AS Provider_IID, (round(coalesce(p.PayAble, 0) * 10000) + coalesce(b.Amount, 0)) / 10000 AS Amount
FROM EProvider p LEFT JOIN RProviderBalance b ON b.Provider_IID = p.IID;

-- Weighted purchase price per part over all receipts.
DROP VIEW IF EXISTS QWareInPerPrice;
CREATE VIEW QWareInPerPrice AS
SELECT WareIID, CASE WHEN InQty = 0 THEN 0 ELSE InAmount * 1.0 / InQty / 10000 END AS PerPrice FROM RWareFigure;

-- The months as kept (a server book sums each writing session's rows here; a file book has one writer).
DROP VIEW IF EXISTS QBookMonth;
CREATE VIEW QBookMonth AS
SELECT Ym, Docs, I / 10000.0 AS I, O / 10000.0 AS O, P / 10000.0 AS P, R / 10000.0 AS R, C / 10000.0 AS C,
       ID / 10000.0 AS ID, OD / 10000.0 AS OD, Profit / 10000.0 AS Profit, J / 10000.0 AS J
FROM RBookMonth;

-- Money that came in less money that went out: what the carry-over adds to the cash balance.
DROP VIEW IF EXISTS Fn_CurrentAssets;
CREATE VIEW Fn_CurrentAssets AS
SELECT (coalesce(sum(R), 0) - coalesce(sum(P), 0) - coalesce(sum(C), 0)) / 10000.0 AS Amount FROM RBookMonth;

-- One row per month with any counted document: figures of the month and balances at its end
-- (without the opening amounts and the cash balance, which the program adds). The funds at a
-- month's end are every money movement up to it: received less paid, less the charges, plus the
-- fund vouchers' income less expense (JAmount of the month).
DROP VIEW IF EXISTS Fn_YMMoney;
CREATE VIEW Fn_YMMoney AS
SELECT Ym / 100 AS Y, Ym % 100 AS M, I / 10000.0 AS IAmount, O / 10000.0 AS OAmount, P / 10000.0 AS PAmount,
       R / 10000.0 AS RAmount, sum(O - R) OVER w / 10000.0 AS ReceiveAble, sum(I - P) OVER w / 10000.0 AS PayAble,
       sum(R - P - C + J) OVER w / 10000.0 AS HAmount, C / 10000.0 AS CAmount, ID / 10000.0 AS IDisAmount,
       OD / 10000.0 AS ODisAmount, J / 10000.0 AS JAmount
FROM RBookMonth WHERE Ym <> 0 AND Docs <> 0
WINDOW w AS (ORDER BY Ym ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW);

-- Gross profit of the sales issues per month.
DROP VIEW IF EXISTS QMonthProfit;
CREATE VIEW QMonthProfit AS
SELECT Ym / 100 AS Y, Ym % 100 AS M, Profit / 10000.0 AS Profit FROM RBookMonth WHERE Ym <> 0;

-- The book's totals over every month (Null in a book without documents).
DROP VIEW IF EXISTS QBookTotal;
CREATE VIEW QBookTotal AS
SELECT sum(I) / 10000.0 AS IAmount, sum(O) / 10000.0 AS OAmount, sum(P) / 10000.0 AS PAmount,
       sum(R) / 10000.0 AS RAmount, sum(C) / 10000.0 AS CAmount, sum(ID) / 10000.0 AS IDisAmount,
       sum(OD) / 10000.0 AS ODisAmount, sum(Profit) / 10000.0 AS Profit, sum(J) / 10000.0 AS JAmount
FROM RBookMonth;
-- Kept figures end

-- Stock views -----------------------------------------------------------------------------------
-- Quantities come back as INTEGER when whole, REAL otherwise.

-- The weighted purchase price of each row of the stock table (a part's over all its receipts on its
-- row with the empty room, a room's over the receipts into it) as every list shows it: received
-- amount / received quantity rounded once, half away from zero, to the fen, worked out in integers
-- from the exact figures (Cents; a price first rounded to four decimals put x.xx495 a fen high).
-- Null when nothing was received, 0 when the receipts come to no quantity.
CREATE VIEW QStockPrice AS
SELECT WareIID, StoreRoomIID, Qty, InQty, OutQty, InRows, LastIn, FirstIn,
       CASE WHEN InRows > 0 THEN CASE WHEN InQty = 0 THEN 0
            ELSE InAmount / (InQty * 100)
                 + sign(InAmount) * sign(InQty) * (2 * abs(InAmount % (InQty * 100)) >= abs(InQty * 100)) END END
       AS Cents
FROM RWareStock;

-- Per part with receipts: the weighted purchase price and the business date of the latest.
CREATE VIEW QWareInFigure AS
SELECT WareIID, Cents / 100.0 AS PerPrice, LastIn FROM QStockPrice WHERE StoreRoomIID = '' AND InRows > 0;

-- The value of the stock, as the stock lists and their totals show it: every part's stock times its
-- weighted purchase price (its reference purchase price when it never received anything), each
-- rounded once, half away from zero, to four decimals.
CREATE VIEW QTotalStockPrice AS
SELECT coalesce(sum(CASE WHEN s.Cents IS NOT NULL
                         THEN ((s.InQty - s.OutQty) * s.Cents + sign((s.InQty - s.OutQty) * s.Cents) * 50) / 100
                         ELSE ((s.InQty - s.OutQty) * CAST(round(coalesce(w.InPrice, 0) * 10000) AS INTEGER)
                               + sign((s.InQty - s.OutQty) * CAST(round(coalesce(w.InPrice, 0) * 10000) AS INTEGER)) * 5000)
                              / 10000 END), 0) / 10000.0 AS Value
FROM QStockPrice s LEFT JOIN EWare w ON w.IID = s.WareIID
WHERE s.StoreRoomIID = '';

CREATE VIEW QWareStoreByStoreRoom AS
SELECT WareIID, StoreRoomIID,
       CASE WHEN Qty % 10000 = 0 THEN Qty / 10000 ELSE Qty / 10000.0 END AS Amount
FROM RWareStock WHERE StoreRoomIID <> '';

-- With the stock, what the room received: the weighted price (null when nothing) and the dates of
-- the latest and the earliest receipt.
CREATE VIEW Fn_WareStorageByStoreRoom AS
SELECT WareIID, StoreRoomIID, CASE WHEN Qty % 10000 = 0 THEN Qty / 10000 ELSE Qty / 10000.0 END AS Amount,
       Cents / 100.0 AS InPrice, LastIn, FirstIn
FROM QStockPrice WHERE StoreRoomIID <> '';

-- A part's stock over all rooms is what the kept figures say was received less what was issued: the
-- same rows, rounded the same way, as the rooms' stock, read from one row per part instead of
-- summed over every room. The same row gives the weighted purchase price (as QWareInFigure; null
-- when nothing was received), so the list of every part's stock needs no look-up per row for it.
CREATE VIEW QWareStoreAll AS
SELECT WareIID, CASE WHEN (InQty - OutQty) % 10000 = 0 THEN (InQty - OutQty) / 10000 ELSE (InQty - OutQty) / 10000.0 END AS Amount,
       Cents / 100.0 AS PerPrice
FROM QStockPrice WHERE StoreRoomIID = '';

CREATE VIEW Fn_WareStorageByAll AS
SELECT WareIID, Amount, PerPrice FROM QWareStoreAll;

-- Pairs where the kept balance disagrees with the stock rows (empty when all is well).
CREATE VIEW QWareStockCheck AS
WITH Rows AS (
    SELECT WareIID, StoreRoomIID, sum(Q) AS Qty FROM (
        SELECT WareIID, StoreRoomIID, CAST(round(Amount * 10000) AS INTEGER) AS Q FROM RWareIn
        UNION ALL
        SELECT WareIID, StoreRoomIID, -CAST(round(Amount * 10000) AS INTEGER) FROM RWareOut)
    GROUP BY WareIID, StoreRoomIID)
SELECT coalesce(r.WareIID, s.WareIID) AS WareIID, coalesce(r.StoreRoomIID, s.StoreRoomIID) AS StoreRoomIID,
       coalesce(s.Qty, 0) / 10000.0 AS Stored, coalesce(r.Qty, 0) / 10000.0 AS Computed
FROM Rows r FULL OUTER JOIN (SELECT WareIID, StoreRoomIID, Qty FROM RWareStock WHERE StoreRoomIID <> '') s
     ON s.WareIID = r.WareIID AND s.StoreRoomIID = r.StoreRoomIID
WHERE coalesce(s.Qty, 0) <> coalesce(r.Qty, 0);

-- Every stock movement; Direct 1 in, 0 out; CompanyType 1 provider, 0 customer.
CREATE VIEW "Fn_C/AWare" AS
SELECT IID, Comments, VrDate, EstablishTime, Amount, PerPrice, 1 AS Direct, ComeFrom,
       CASE WHEN ComeFrom = '{8EF9C974-16BD-4BD8-B8E9-B9DB218F50CF}' THEN '盘溢(损)'
            WHEN ComeFrom = '{96FB4196-949F-403E-BC85-8BEACA448AA6}' THEN '期初结存'
            WHEN substr(ComeFrom, 1, 38) = '{C6C32A03-EA36-4382-A774-CB1975CA4CED}' THEN '入库单'
            WHEN substr(ComeFrom, 1, 38) = '{B1A89666-FB75-4804-A405-1D70A556A902}' THEN '调拨单'
            WHEN substr(ComeFrom, 1, 38) = '{F8248F31-1652-4DD5-A196-62A68C26D063}' THEN '装配单'
            ELSE '入库' END AS VrtypeName,
       StoreRoomIID, WareIID, 1 AS CompanyType, ProviderIID AS CompanyIID
FROM RWareIn
UNION ALL
SELECT IID, NULL, VrDate, EstablishTime, Amount, PerPrice, 0, ComeFrom,
       CASE WHEN substr(ComeFrom, 1, 38) = '{3E165566-9713-429F-A1A0-CC6BB7FDC105}' THEN '出库单'
            WHEN substr(ComeFrom, 1, 38) = '{B1A89666-FB75-4804-A405-1D70A556A902}' THEN '调拨单'
            WHEN substr(ComeFrom, 1, 38) = '{F8248F31-1652-4DD5-A196-62A68C26D063}' THEN '装配单'
            ELSE '出库' END,
       StoreRoomIID, WareIID, 0, CustomerIID
FROM RWareOut;

CREATE VIEW Fn_AllIOWare AS
SELECT IID, WareIID, StoreRoomIID, 1 AS Direct FROM RWareIn
UNION ALL
SELECT IID, WareIID, StoreRoomIID, 0 FROM RWareOut;

-- Dealings of customers and providers ----------------------------------------------------------
-- One row per valid document; Amount positive, Direct 1 when the balance grows.

CREATE VIEW "Fn_C/ACustomer" AS
SELECT IID, Comments, SN, VrDate, EstablishTime, Status, EmployeeName,
       abs(WareAmount + Freight) AS Amount, CASE WHEN WareAmount + Freight >= 0 THEN 1 ELSE 0 END AS Direct,
       '{3E165566-9713-429F-A1A0-CC6BB7FDC105}.items[' || IID || ']' AS Href, '出库单' AS VrtypeName,
       Customer_IID
FROM VOutStoreRoom WHERE Status IN (0, 1, -3, -4)
UNION ALL
SELECT IID, Comments, SN, VrDate, EstablishTime, Status, EmployeeName,
       abs(Amount), CASE WHEN Amount >= 0 THEN 0 ELSE 1 END,
       '{6DDD594E-7828-47B4-9318-B427B2A308F8}.items[' || IID || ']', '收款单', Customer_IID
FROM VReceiveMoney WHERE Status IN (0, 1, -3, -4);

CREATE VIEW "Fn_C/AProvider" AS
SELECT IID, Comments, SN, VrDate, EstablishTime, Status, EmployeeName,
       abs(WareAmount + Freight) AS Amount, CASE WHEN WareAmount + Freight >= 0 THEN 1 ELSE 0 END AS Direct,
       '{C6C32A03-EA36-4382-A774-CB1975CA4CED}.items[' || IID || ']' AS Href, '入库单' AS VrtypeName,
       Provider_IID
FROM VInStoreRoom WHERE Status IN (0, 1, -3, -4)
UNION ALL
SELECT IID, Comments, SN, VrDate, EstablishTime, Status, EmployeeName,
       abs(Amount), CASE WHEN Amount >= 0 THEN 0 ELSE 1 END,
       '{71B5A958-94B2-4236-B7F5-AE04AF2A1D85}.items[' || IID || ']', '付款单', Provider_IID
FROM VPayMoney WHERE Status IN (0, 1, -3, -4);

-- Every stored document that names the unit or heading, drafts included (a unit in use is kept).
CREATE VIEW "Fn_C/ARefOrgan" AS
SELECT IID, Organ_IID AS RefOrgan_IID FROM VJournalAccount WHERE OrganType = 2
UNION ALL
SELECT IID, Organ_IID FROM VInInVoice WHERE Organ_Type = 2;

CREATE VIEW "Fn_C/AAccountHeading" AS
SELECT IID, AccountHeadIID AS AccountHeading_IID FROM VJournalAccount;

-- Records that a document names, whatever its status (drafts and voided documents included): such a
-- record is in use and is kept. Posted documents of parts are found through their stock rows (indexed);
-- only the documents without stock rows are searched for the part in their lines.
CREATE VIEW QWareInUse AS
SELECT w.IID AS WareIID FROM EWare w
WHERE EXISTS (SELECT 1 FROM RWareIn r WHERE r.WareIID = w.IID)
   OR EXISTS (SELECT 1 FROM RWareOut r WHERE r.WareIID = w.IID)
   OR EXISTS (SELECT 1 FROM VInStoreRoom d WHERE d.Status IN (-1, -2, -5, -6) AND instr(d.WareSetXML, w.IID) > 0)
   OR EXISTS (SELECT 1 FROM VOutStoreRoom d WHERE d.Status IN (-1, -2, -5, -6) AND instr(d.WareSetXML, w.IID) > 0)
   OR EXISTS (SELECT 1 FROM VMoveWare d WHERE d.Status IN (-1, -2, -5, -6) AND instr(d.WareSetXML, w.IID) > 0)
   OR EXISTS (SELECT 1 FROM VQuotation d WHERE instr(d.WareSetXML, w.IID) > 0)
   OR EXISTS (SELECT 1 FROM VAssembly d WHERE instr(d.FromWareSetXML, w.IID) > 0)
   OR EXISTS (SELECT 1 FROM VAssembly d WHERE instr(d.ToWareSetXML, w.IID) > 0);

CREATE VIEW QCustomerInUse AS
SELECT Customer_IID FROM VOutStoreRoom
UNION ALL SELECT Customer_IID FROM VReceiveMoney
UNION ALL SELECT Organ_IID FROM VQuotation WHERE Organ_Type = 0
UNION ALL SELECT Cust_IID FROM VOutInVoice
UNION ALL SELECT Organ_IID FROM VJournalAccount WHERE OrganType = 0
UNION ALL SELECT Organ_IID FROM VInInVoice WHERE Organ_Type = 0;

CREATE VIEW QProviderInUse AS
SELECT Provider_IID FROM VInStoreRoom
UNION ALL SELECT Provider_IID FROM VPayMoney
UNION ALL SELECT Organ_IID FROM VQuotation WHERE Organ_Type <> 0
UNION ALL SELECT Organ_IID FROM VJournalAccount WHERE OrganType = 1
UNION ALL SELECT Organ_IID FROM VInInVoice WHERE Organ_Type = 1;

CREATE VIEW QStoreRoomInUse AS
SELECT StoreRoomIID FROM RWareIn
UNION ALL SELECT StoreRoomIID FROM RWareOut
UNION ALL SELECT StoreRoomIID FROM VInStoreRoom
UNION ALL SELECT StoreRoomIID FROM VOutStoreRoom
UNION ALL SELECT FromStoreRoomIID FROM VMoveWare
UNION ALL SELECT ToStoreRoomIID FROM VMoveWare
UNION ALL SELECT SrcStoreRoomIID FROM VAssembly
UNION ALL SELECT DstStoreRoomIID FROM VAssembly;

CREATE VIEW Fn_QReceiveAbleA AS
SELECT Customer_IID, sum(round((WareAmount + Freight) * 10000)) / 10000 AS Amount
FROM VOutStoreRoom WHERE Status IN (0, 1, -3, -4) GROUP BY Customer_IID;

CREATE VIEW Fn_QPayAbleA AS
SELECT Provider_IID, sum(round((WareAmount + Freight) * 10000)) / 10000 AS Amount
FROM VInStoreRoom WHERE Status IN (0, 1, -3, -4) GROUP BY Provider_IID;

CREATE VIEW Fn_AllReceiveMoney AS
SELECT IID, SN, VrDate, Status, Customer_IID, Amount, ComeFrom
FROM VReceiveMoney WHERE Status IN (0, 1, -3, -4);

CREATE VIEW Fn_AllPayMoney AS
SELECT IID, SN, VrDate, Status, Provider_IID, Amount, ComeFrom
FROM VPayMoney WHERE Status IN (0, 1, -3, -4);

CREATE VIEW QSum_ReceivedCustomer AS
SELECT Customer_IID, sum(round(Amount * 10000)) / 10000 AS Amount FROM Fn_AllReceiveMoney GROUP BY Customer_IID;

CREATE VIEW QSum_PayProvider AS
SELECT Provider_IID, sum(round(Amount * 10000)) / 10000 AS Amount FROM Fn_AllPayMoney GROUP BY Provider_IID;

CREATE VIEW Fn_AllCharge AS
SELECT IID, SN, VrDate, Status, Amount, UseFor, ComeFrom FROM VCharge WHERE Status IN (0, 1, -3, -4);

CREATE VIEW Fn_AllInstoreRoom AS
SELECT IID, SN, VrDate, Status, Provider_IID, StoreRoomIID, WareAmount, WareAmountbeforeDiscount, Freight
FROM VInStoreRoom WHERE Status IN (0, 1, -3, -4);

CREATE VIEW Fn_AllOutStoreRoom AS
SELECT IID, SN, VrDate, Status, Customer_IID, StoreRoomIID, WareAmount, WareAmountbeforeDiscount, Freight
FROM VOutStoreRoom WHERE Status IN (0, 1, -3, -4);

-- Money paid or received per source document (ComeFrom is the document path).
CREATE VIEW Fn_VInPayed AS
SELECT ComeFrom, sum(round(Amount * 10000)) / 10000 AS VPayedSum FROM Fn_AllPayMoney GROUP BY ComeFrom;

CREATE VIEW Fn_VOutReceived AS
SELECT ComeFrom, sum(round(Amount * 10000)) / 10000 AS VReceivedSum FROM Fn_AllReceiveMoney GROUP BY ComeFrom;

-- Customers and providers with an open balance. ReceiveAble / PayAble hold the opening amount, as in
-- the record: the list row adds the documents to it and shows what was settled.
CREATE VIEW Fn_ReceiveAbleCustomer AS
SELECT c.IID, c.PathIID, c.Status, c.Comments, c.EstablishTime, c.ModifiedTime, c.SerialCode, c.CustomerName,
       c.Spokesman_Name, c.Address, c.Phone, c.ZIP, c.Fax, c.Email, c.TaxCode, c.Bankofdeposit, c.Acount,
       c.PriceRate, c.PriceStyle, c.MaxReceiveAble, coalesce(c.ReceiveAble, 0) AS ReceiveAble
FROM ECustomer c JOIN QCustomerBalance b ON b.Customer_IID = c.IID
WHERE b.Amount <> 0;

CREATE VIEW Fn_PayAbleProvider AS
SELECT p.IID, p.PathIID, p.Status, p.Comments, p.EstablishTime, p.ModifiedTime, p.SerialCode, p.ProviderName,
       p.Spokesman_Name, p.Address, p.Phone, p.ZIP, p.Fax, p.Email, p.TaxCode, p.Bankofdeposit, p.Acount,
       coalesce(p.PayAble, 0) AS PayAble
FROM EProvider p JOIN QProviderBalance b ON b.Provider_IID = p.IID
WHERE b.Amount <> 0;

-- Totals ----------------------------------------------------------------------------------------

CREATE VIEW Fn_ReceiveAble AS
SELECT coalesce(sum(round(Amount * 10000)), 0) / 10000 AS FinalReceiveAble FROM QCustomerBalance;

CREATE VIEW Fn_PayAble AS
SELECT coalesce(sum(round(Amount * 10000)), 0) / 10000 AS FinalPayAble FROM QProviderBalance;

-- Gross profit per sales issue row: quantity x (sale price - weighted purchase price).
CREATE VIEW Fn_SaleProfit AS
SELECT o.IID, o.WareIID, o.VrDate,
       round(o.Amount * (o.PerPrice - coalesce(p.PerPrice, 0)), 4) AS Profit
FROM RWareOut o LEFT JOIN QWareInPerPrice p ON p.WareIID = o.WareIID
WHERE substr(o.ComeFrom, 1, 38) = '{3E165566-9713-429F-A1A0-CC6BB7FDC105}';

-- Parts sold through sales issues: quantity, average price, first and last sale.
CREATE VIEW Fn_BestSeller AS
SELECT WareIID, sum(Amount) AS TotalAmount,
       CASE WHEN sum(Amount) = 0 THEN 0 ELSE round(sum(PerPrice * Amount) / sum(Amount), 4) END AS Perprice,
       min(VrDate) AS FromD, max(VrDate) AS Tod
FROM RWareOut
WHERE substr(ComeFrom, 1, 38) = '{3E165566-9713-429F-A1A0-CC6BB7FDC105}'
GROUP BY WareIID;

-- Procedures -------------------------------------------------------------------------------------

CREATE TABLE SysProcedure (
    ProcName TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
    Body TEXT NOT NULL
);

INSERT INTO SysProcedure (ProcName, Body) VALUES
('Proc_CreateTmpProviderPayAble',
 'CREATE TABLE TProviderPayAlbe AS SELECT Provider_IID, Amount AS PayAble FROM QProviderBalance;'),
('proc_CreateTmpCustReceiveAble',
 'CREATE TABLE TCustReceiveAble AS SELECT Customer_IID, Amount AS ReceiveAble FROM QCustomerBalance;'),
('Proc_CreateTmpWareStore',
 'CREATE TABLE TWareStore AS SELECT s.WareIID, s.StoreRoomIID, s.Amount, round(coalesce(p.PerPrice, 0), 4) AS PerPrice
  FROM QWareStoreByStoreRoom s LEFT JOIN QWareInPerPrice p ON p.WareIID = s.WareIID WHERE s.Amount <> 0;'),
('Proc_InitProviderPayAble',
 'UPDATE EProvider SET PayAble = coalesce((SELECT t.PayAble FROM TProviderPayAlbe t WHERE t.Provider_IID = EProvider.IID), 0);'),
('Proc_InitCustReceiveAble',
 'UPDATE ECustomer SET ReceiveAble = coalesce((SELECT t.ReceiveAble FROM TCustReceiveAble t WHERE t.Customer_IID = ECustomer.IID), 0);'),
('Proc_InitWareStore',
 'INSERT INTO RWareIn (IID, ComeFrom, WareIID, Amount, PerPrice, StoreRoomIID, ProviderIID, VrDate, Comments)
  SELECT ''{'' || upper(hex(randomblob(4))) || ''-'' || upper(hex(randomblob(2))) || ''-'' || upper(hex(randomblob(2)))
         || ''-'' || upper(hex(randomblob(2))) || ''-'' || upper(hex(randomblob(6))) || ''}'',
         ''{96FB4196-949F-403E-BC85-8BEACA448AA6}'', WareIID, Amount, PerPrice, StoreRoomIID,
         ''{00000000-0000-0000-0000-000000000000}'', strftime(''%Y-%m-%d 00:00:00.000'', ''now'', ''localtime''), ''结存期初库存''
  FROM TWareStore;');

-- Stock rebuild begin
-- The rooms' stock and receipts again from the stock rows; the parts' figures stay.
DELETE FROM SysProcedure WHERE ProcName = 'Proc_RebuildWareStock';
INSERT INTO SysProcedure (ProcName, Body) VALUES
('Proc_RebuildWareStock',
 'DELETE FROM RWareStock WHERE StoreRoomIID <> '''';
  INSERT INTO RWareStock (WareIID, StoreRoomIID, Qty, InQty, InAmount, InRows, LastIn, FirstIn)
  SELECT * FROM QRoomStockFromRows;');
-- Stock rebuild end

-- Unique document numbers ---------------------------------------------------------------------
-- One number per document kind, compared as the SN column compares (without regard to case). Red
-- copies carry the number of the document they cancel, and a document may be stored without a number.
-- The program creates the same indexes when it opens a book made before them. They are the only
-- indexes on the numbers: a look-up by number names their condition (DocumentNumberSQL.h).

CREATE UNIQUE INDEX IF NOT EXISTS UX_VInStoreRoom_SN ON VInStoreRoom (SN) WHERE Status <> -4 AND SN <> '';
CREATE UNIQUE INDEX IF NOT EXISTS UX_VOutStoreRoom_SN ON VOutStoreRoom (SN) WHERE Status <> -4 AND SN <> '';
CREATE UNIQUE INDEX IF NOT EXISTS UX_VMoveWare_SN ON VMoveWare (SN) WHERE Status <> -4 AND SN <> '';
CREATE UNIQUE INDEX IF NOT EXISTS UX_VQuotation_SN ON VQuotation (SN) WHERE Status <> -4 AND SN <> '';
CREATE UNIQUE INDEX IF NOT EXISTS UX_VAssembly_SN ON VAssembly (SN) WHERE Status <> -4 AND SN <> '';
CREATE UNIQUE INDEX IF NOT EXISTS UX_VCharge_SN ON VCharge (SN) WHERE Status <> -4 AND SN <> '';
CREATE UNIQUE INDEX IF NOT EXISTS UX_VReceiveMoney_SN ON VReceiveMoney (SN) WHERE Status <> -4 AND SN <> '';
CREATE UNIQUE INDEX IF NOT EXISTS UX_VPayMoney_SN ON VPayMoney (SN) WHERE Status <> -4 AND SN <> '';
CREATE UNIQUE INDEX IF NOT EXISTS UX_VJournalAccount_SN ON VJournalAccount (SN) WHERE Status <> -4 AND SN <> '';
CREATE UNIQUE INDEX IF NOT EXISTS UX_VOutInVoice_SN ON VOutInVoice (SN) WHERE Status <> -4 AND SN <> '';
CREATE UNIQUE INDEX IF NOT EXISTS UX_VInInVoice_SN ON VInInVoice (SN) WHERE Status <> -4 AND SN <> '';

-- Day numbers begin
-- The last number each kind of document took on each day ("yyyy-MM-dd"), as the server book keeps
-- it. A file book has one writer at a time, who reads the day's highest number instead.
CREATE TABLE IF NOT EXISTS RDayNumber (
    TableName VARCHAR(40) NOT NULL,
    Prefix VARCHAR(10) NOT NULL,
    Last INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (TableName, Prefix)
) WITHOUT ROWID;
-- Day numbers end

-- Seed rows -------------------------------------------------------------------------------------

INSERT INTO DbOption (IID, TxtValue, IIDValue, XMLValue) VALUES
('{A588053F-4C4D-4494-BDCD-F2959C497D78}', NULL, '{D8837824-D3CF-4F79-985C-CBEE1F35FFC4}', NULL),
('{B79A5687-4689-4283-A571-A08B73391C2A}', '10.0.1', NULL, NULL),
('{44C7E98F-D097-4E9C-9867-E3E38FD59CE0}', NULL, NULL, ''),
-- Revision of the derived views: a book opened with a lower one gets them again (see SchemaMend).
('{21C25141-840F-4F90-A87F-8AFF77BD3BA7}', '24', NULL, NULL);

INSERT INTO Audit (IID, UserName, NikeName, PassWrd, MD5PassWrd, AuthorityXML, Comments, Status) VALUES
('{FE1EAC36-498F-4F8C-BF06-47A5D6746E51}', 'Administrator', '系统管理员', '', 'd41d8cd98f00b204e9800998ecf8427e',
 '<__AuthorityElements><{BBA351FF-E435-4BB4-B9B5-D74FCD715724}>15</{BBA351FF-E435-4BB4-B9B5-D74FCD715724}><{F979314D-0B74-4ADE-B929-813FBFAA4999}>7</{F979314D-0B74-4ADE-B929-813FBFAA4999}><{51FE8166-FCFC-4198-A87C-BD6F10BD250C}>63</{51FE8166-FCFC-4198-A87C-BD6F10BD250C}><{C6C32A03-EA36-4382-A774-CB1975CA4CED}>63</{C6C32A03-EA36-4382-A774-CB1975CA4CED}><{3E165566-9713-429F-A1A0-CC6BB7FDC105}>63</{3E165566-9713-429F-A1A0-CC6BB7FDC105}><{6DDD594E-7828-47B4-9318-B427B2A308F8}>63</{6DDD594E-7828-47B4-9318-B427B2A308F8}><{71B5A958-94B2-4236-B7F5-AE04AF2A1D85}>63</{71B5A958-94B2-4236-B7F5-AE04AF2A1D85}><{B1A89666-FB75-4804-A405-1D70A556A902}>63</{B1A89666-FB75-4804-A405-1D70A556A902}><{F8248F31-1652-4DD5-A196-62A68C26D063}>63</{F8248F31-1652-4DD5-A196-62A68C26D063}><{A67EAB1E-4D36-4A7E-8B0E-8DE8F5EAFC94}>63</{A67EAB1E-4D36-4A7E-8B0E-8DE8F5EAFC94}><{205CBD5F-4C04-4251-B31B-CB6FEBBFC121}>63</{205CBD5F-4C04-4251-B31B-CB6FEBBFC121}><{570AF632-963E-4217-A1B4-CFE843BFB0A1}>63</{570AF632-963E-4217-A1B4-CFE843BFB0A1}><{9DE2F942-884A-4E94-8F48-1894F10FEFBB}>3</{9DE2F942-884A-4E94-8F48-1894F10FEFBB}><{0BC7D684-86AD-47CB-A19C-0AADBA112B3D}>1</{0BC7D684-86AD-47CB-A19C-0AADBA112B3D}><{403ADA50-0EF0-4537-97E8-240C5FB497DE}>1</{403ADA50-0EF0-4537-97E8-240C5FB497DE}><{406664D3-0A68-4747-8341-D719F84F29E9}>15</{406664D3-0A68-4747-8341-D719F84F29E9}><{21FAD026-D034-4604-A3A7-E3E6001BAD34}>15</{21FAD026-D034-4604-A3A7-E3E6001BAD34}><{081F642D-04CA-4E88-B823-EB12575174E5}>15</{081F642D-04CA-4E88-B823-EB12575174E5}><{382CCAA6-D4A1-46B7-8D37-7CB68F07860D}>15</{382CCAA6-D4A1-46B7-8D37-7CB68F07860D}><{2F8BB5FD-F6C0-43A4-A019-054636278155}>15</{2F8BB5FD-F6C0-43A4-A019-054636278155}><{FD00657F-ADA2-4C4F-B0F2-7E5BC749AB35}>31</{FD00657F-ADA2-4C4F-B0F2-7E5BC749AB35}><{2A327C20-B46A-440C-BF81-6EAB77DE7C38}>15</{2A327C20-B46A-440C-BF81-6EAB77DE7C38}><{13728D24-4A70-4676-9501-EFF8FA9BBD60}>3</{13728D24-4A70-4676-9501-EFF8FA9BBD60}></__AuthorityElements>',
 '', 0);

INSERT INTO EStoreRoom (IID, PathIID, Comments, StoreRoomName, SerialCode, Spokesman_Name, Address, Phone, MailCode,
                        Fax, Email) VALUES
('{E2D6A86B-9268-4283-8444-693EAF3FA825}', '{00000000-0000-0000-0000-000000000000}', '系统生成缺省库房', '总库', 'zk',
 '', '', '', '', '', '');

COMMIT;
