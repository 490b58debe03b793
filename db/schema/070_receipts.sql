-- Delivery receipts. Their numbers come from the municipality's one counter admtrn01.prf_cpent,
-- shared by the five kinds, or are typed. tpd columns: identity-document type 1 to 12, 0 none.

-- Receipts for declarations of invoice issuers: the invoice range handed in.
CREATE TABLE dectrn08 (
    prf_cod  varchar(20) NOT NULL,
    usr_cnpj varchar(20) NOT NULL,
    den_num  integer     NOT NULL,
    den_dat  date        NOT NULL DEFAULT '0001-01-01',
    tdf_cod  smallint    NOT NULL DEFAULT 0,
    den_nf1  integer     NOT NULL DEFAULT 0,
    den_nf2  integer     NOT NULL DEFAULT 0,
    den_nom  varchar(60) NOT NULL DEFAULT '',
    den_tpd  smallint    NOT NULL DEFAULT 0,
    den_doc  varchar(20) NOT NULL DEFAULT '',
    PRIMARY KEY (prf_cod, usr_cnpj, den_num)
);

-- Receipts for declarations of financial institutions (reference month 0 when none was chosen).
CREATE TABLE dectrn10 (
    prf_cod  varchar(20) NOT NULL,
    usr_cnpj varchar(20) NOT NULL,
    den2_num integer     NOT NULL,
    den2_dat date        NOT NULL DEFAULT '0001-01-01',
    den2_ano smallint    NOT NULL DEFAULT 0,
    den2_mes smallint    NOT NULL DEFAULT 0,
    den2_nom varchar(60) NOT NULL DEFAULT '',
    den2_tpd smallint    NOT NULL DEFAULT 0,
    den2_doc varchar(20) NOT NULL DEFAULT '',
    PRIMARY KEY (prf_cod, usr_cnpj, den2_num)
);

-- Receipts for documents handed in (free description).
CREATE TABLE dectrn11 (
    prf_cod  varchar(20)  NOT NULL,
    usr_cnpj varchar(20)  NOT NULL,
    ced_num  integer      NOT NULL,
    ced_dat  date         NOT NULL DEFAULT '0001-01-01',
    ced_des  varchar(254) NOT NULL DEFAULT '',
    PRIMARY KEY (prf_cod, usr_cnpj, ced_num)
);

-- Receipts for declarations of service takers; year and month are the competence the receipt
-- was issued for, outside the key.
CREATE TABLE dectrn12 (
    prf_cod  varchar(20) NOT NULL,
    usr_cnpj varchar(20) NOT NULL,
    den3_ano smallint    NOT NULL DEFAULT 0,
    den3_mes smallint    NOT NULL DEFAULT 0,
    den3_num integer     NOT NULL,
    den3_dat date        NOT NULL DEFAULT '0001-01-01',
    den3_nom varchar(60) NOT NULL DEFAULT '',
    den3_tpd smallint    NOT NULL DEFAULT 0,
    den3_doc varchar(20) NOT NULL DEFAULT '',
    PRIMARY KEY (prf_cod, usr_cnpj, den3_num)
);

-- Receipts for expired forms returned.
CREATE TABLE dectrn13 (
    prf_cod  varchar(20) NOT NULL,
    usr_cnpj varchar(20) NOT NULL,
    den4_num integer     NOT NULL,
    den4_dat date        NOT NULL DEFAULT '0001-01-01',
    den4_nom varchar(60) NOT NULL DEFAULT '',
    den4_tpd smallint    NOT NULL DEFAULT 0,
    den4_doc varchar(20) NOT NULL DEFAULT '',
    PRIMARY KEY (prf_cod, usr_cnpj, den4_num)
);
