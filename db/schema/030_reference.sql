-- Reference tables whose rows come with the installation; the program only reads them.

-- Fiscal document types, shared by all municipalities (1 service invoice, 2 conjugated invoice,
-- 3 receipt book, 4 undefined).
CREATE TABLE cadtrn03 (
    tdf_cod smallint    NOT NULL PRIMARY KEY,
    tdf_nom varchar(20) NOT NULL DEFAULT ''
);

-- Fiscal unit types of a municipality (the unit in which an estimated tax is expressed).
CREATE TABLE cadtrn09 (
    prf_cod varchar(20) NOT NULL,
    tuf_cod varchar(4)  NOT NULL,
    tuf_nom varchar(30) NOT NULL DEFAULT '',
    PRIMARY KEY (prf_cod, tuf_cod)
);

-- Cities, shared by all municipalities.
CREATE TABLE cadtrn10 (
    cid_cod integer     NOT NULL PRIMARY KEY,
    cid_nom varchar(60) NOT NULL DEFAULT '',
    cid_uf  varchar(2)  NOT NULL DEFAULT ''
);
-- The city search lists the cities of one state by name.
CREATE INDEX cadtrn10_uf_nom ON cadtrn10 (cid_uf, cid_nom);

-- The service list of the municipal law with its ISS rates (percent). leg_locpag is the place of
-- payment; with leg_orig "NAO" an invoice or declaration item must name the city where the
-- service was rendered.
CREATE TABLE cadtrn12 (
    prf_cod    varchar(20)  NOT NULL,
    leg_cod    varchar(5)   NOT NULL,
    leg_nom    varchar(500) NOT NULL DEFAULT '',
    leg_locpag varchar(80)  NOT NULL DEFAULT '',
    leg_obs    varchar(40)  NOT NULL DEFAULT '',
    leg_aliq   numeric(5,1) NOT NULL DEFAULT 0,
    leg_orig   char(3)      NOT NULL DEFAULT '',
    PRIMARY KEY (prf_cod, leg_cod)
);
