-- Demo rows: invoice forms (stock, released, conjugated), stand-alone invoices, payment
-- documents with their bar codes, monthly closings and the payment-document counter.

-- Months counted back from the current one, and a day of such a month (in the current month
-- never after today).
CREATE OR REPLACE FUNCTION pg_temp.demo_month(back integer) RETURNS date LANGUAGE sql AS
$$ SELECT (date_trunc('month', current_date) - make_interval(months => back))::date $$;
CREATE OR REPLACE FUNCTION pg_temp.demo_ano(back integer) RETURNS smallint LANGUAGE sql AS
$$ SELECT extract(year FROM pg_temp.demo_month(back))::smallint $$;
CREATE OR REPLACE FUNCTION pg_temp.demo_mes(back integer) RETURNS smallint LANGUAGE sql AS
$$ SELECT extract(month FROM pg_temp.demo_month(back))::smallint $$;
CREATE OR REPLACE FUNCTION pg_temp.demo_date(back integer, day integer) RETURNS date LANGUAGE sql AS
$$ SELECT pg_temp.demo_month(back) + least(day, CASE WHEN back = 0 THEN extract(day FROM current_date)::integer
                                                       ELSE 28 END) - 1 $$;
CREATE OR REPLACE FUNCTION pg_temp.demo_day(back integer, day integer) RETURNS smallint LANGUAGE sql AS
$$ SELECT extract(day FROM pg_temp.demo_date(back, day))::smallint $$;

-- The 44-digit collection bar code of a payment document: 8, 1, 7, the general check digit
-- (modulo 10), the amount in centavos, the municipality's agreement code, the due date, the
-- document number and the municipality's bar-code identifier.
CREATE OR REPLACE FUNCTION pg_temp.demo_barcode(amount numeric, due date, doc text) RETURNS text LANGUAGE sql AS $$
    WITH body AS (
        SELECT lpad(round(amount * 100)::bigint::text, 11, '0') || rpad(rtrim(prf_convenio), 4, '0')
               || to_char(due, 'YYYYMMDD') || doc || lpad(prf_idbarra::text, 7, '0') AS b
        FROM admtrn01 WHERE prf_cod = '12.345.678/0001-95'),
    total AS (
        SELECT b, sum(CASE WHEN p % 2 = 1 THEN (2 * d) / 10 + (2 * d) % 10 ELSE d END) AS s
        FROM body, LATERAL (SELECT p, substr('817' || b, p, 1)::integer AS d
                            FROM generate_series(1, 43) AS p) AS digits
        GROUP BY b)
    SELECT '817' || ((10 - s % 10) % 10)::text || b FROM total $$;

-- The stock of stand-alone invoice forms: four used by the invoices below, one cancelled,
-- the rest free to reserve.
INSERT INTO frmtrn01 (prf_cod, cfc_num, tdf_cod, cfc_utiliz, cfc_canc) VALUES
    ('12.345.678/0001-95', 100001, 1, 'SIM', 'NAO'),
    ('12.345.678/0001-95', 100002, 1, 'SIM', 'NAO'),
    ('12.345.678/0001-95', 100003, 1, 'SIM', 'NAO'),
    ('12.345.678/0001-95', 100004, 1, 'SIM', 'NAO'),
    ('12.345.678/0001-95', 100005, 1, 'NAO', 'SIM'),
    ('12.345.678/0001-95', 100006, 1, 'NAO', 'NAO'),
    ('12.345.678/0001-95', 100007, 1, 'NAO', 'NAO'),
    ('12.345.678/0001-95', 100008, 1, 'NAO', 'NAO'),
    ('12.345.678/0001-95', 100009, 1, 'NAO', 'NAO'),
    ('12.345.678/0001-95', 100010, 1, 'NAO', 'NAO'),
    ('12.345.678/0001-95', 100011, 1, 'NAO', 'NAO'),
    ('12.345.678/0001-95', 100012, 1, 'NAO', 'NAO'),
    ('12.345.678/0001-95', 100013, 1, 'NAO', 'NAO'),
    ('12.345.678/0001-95', 100014, 1, 'NAO', 'NAO'),
    ('12.345.678/0001-95', 100015, 1, 'NAO', 'NAO'),
    ('12.345.678/0001-95', 100016, 1, 'NAO', 'NAO'),
    ('12.345.678/0001-95', 100017, 1, 'NAO', 'NAO'),
    ('12.345.678/0001-95', 100018, 1, 'NAO', 'NAO'),
    ('12.345.678/0001-95', 100019, 1, 'NAO', 'NAO'),
    ('12.345.678/0001-95', 100020, 1, 'NAO', 'NAO'),
    ('12.345.678/0001-95', 100021, 1, 'NAO', 'NAO'),
    ('12.345.678/0001-95', 100022, 1, 'NAO', 'NAO'),
    ('12.345.678/0001-95', 100023, 1, 'NAO', 'NAO'),
    ('12.345.678/0001-95', 100024, 1, 'NAO', 'NAO'),
    ('12.345.678/0001-95', 100025, 1, 'NAO', 'NAO'),
    ('12.345.678/0001-95', 100026, 1, 'NAO', 'NAO'),
    ('12.345.678/0001-95', 100027, 1, 'NAO', 'NAO'),
    ('12.345.678/0001-95', 100028, 1, 'NAO', 'NAO'),
    ('12.345.678/0001-95', 100029, 1, 'NAO', 'NAO'),
    ('12.345.678/0001-95', 100030, 1, 'NAO', 'NAO');

-- Forms released to taxpayers: those of the stand-alone invoices, printed forms (some
-- declared in a month) and forms waiting to be printed for two taxpayers.
INSERT INTO frmtrn02 (prf_cod, usr_cnpj, cfc_ctr, tdf_cod, cfc_nf, cfc_dtl, cfc_imp, cfc_entregue, cfc_ano, cfc_mes, usrkz_cnpj) VALUES
    ('12.345.678/0001-95', '63.004.119/0001-52', 100001, 1, 1, pg_temp.demo_date(3, 12), 'SIM', 'SIM', 0, 0, ' '),
    ('12.345.678/0001-95', '60.796.276/0001-50', 100002, 1, 1, pg_temp.demo_date(2, 8), 'SIM', 'SIM', 0, 0, ' '),
    ('12.345.678/0001-95', '63.004.119/0001-52', 100003, 1, 2, pg_temp.demo_date(1, 20), 'SIM', 'SIM', 0, 0, ' '),
    ('12.345.678/0001-95', '63.004.119/0001-52', 100004, 1, 3, pg_temp.demo_date(0, 31), 'SIM', 'SIM', 0, 0, ' '),
    ('12.345.678/0001-95', '68.342.308/0001-59', 2001, 1, 1, current_date + 150, 'SIM', 'SIM', pg_temp.demo_ano(3), pg_temp.demo_mes(3), '68.342.308/0001-59'),
    ('12.345.678/0001-95', '68.342.308/0001-59', 2002, 1, 2, current_date + 150, 'SIM', 'SIM', pg_temp.demo_ano(3), pg_temp.demo_mes(3), '68.342.308/0001-59'),
    ('12.345.678/0001-95', '68.342.308/0001-59', 2003, 1, 3, current_date + 150, 'SIM', 'SIM', pg_temp.demo_ano(3), pg_temp.demo_mes(3), '68.342.308/0001-59'),
    ('12.345.678/0001-95', '68.342.308/0001-59', 2004, 1, 4, current_date + 150, 'SIM', 'SIM', pg_temp.demo_ano(3), pg_temp.demo_mes(3), '68.342.308/0001-59'),
    ('12.345.678/0001-95', '68.342.308/0001-59', 2005, 1, 5, current_date + 150, 'SIM', 'SIM', pg_temp.demo_ano(3), pg_temp.demo_mes(3), '68.342.308/0001-59'),
    ('12.345.678/0001-95', '68.342.308/0001-59', 2006, 1, 6, current_date + 150, 'SIM', 'SIM', pg_temp.demo_ano(2), pg_temp.demo_mes(2), '68.342.308/0001-59'),
    ('12.345.678/0001-95', '68.342.308/0001-59', 2007, 1, 7, current_date + 150, 'SIM', 'SIM', pg_temp.demo_ano(2), pg_temp.demo_mes(2), '68.342.308/0001-59'),
    ('12.345.678/0001-95', '68.342.308/0001-59', 2008, 1, 8, current_date + 150, 'SIM', 'SIM', pg_temp.demo_ano(2), pg_temp.demo_mes(2), '68.342.308/0001-59'),
    ('12.345.678/0001-95', '68.342.308/0001-59', 2009, 1, 9, current_date + 150, 'SIM', 'SIM', pg_temp.demo_ano(2), pg_temp.demo_mes(2), '68.342.308/0001-59'),
    ('12.345.678/0001-95', '68.342.308/0001-59', 2010, 1, 10, current_date + 150, 'SIM', 'SIM', pg_temp.demo_ano(2), pg_temp.demo_mes(2), '68.342.308/0001-59'),
    ('12.345.678/0001-95', '68.342.308/0001-59', 2011, 1, 11, current_date + 150, 'SIM', 'SIM', 0, 0, '68.342.308/0001-59'),
    ('12.345.678/0001-95', '68.342.308/0001-59', 2012, 1, 12, current_date + 150, 'SIM', 'SIM', 0, 0, '68.342.308/0001-59'),
    ('12.345.678/0001-95', '68.342.308/0001-59', 2013, 1, 13, current_date + 150, 'SIM', 'SIM', 0, 0, '68.342.308/0001-59'),
    ('12.345.678/0001-95', '68.342.308/0001-59', 2014, 1, 14, current_date + 150, 'SIM', 'SIM', 0, 0, '68.342.308/0001-59'),
    ('12.345.678/0001-95', '68.342.308/0001-59', 2015, 1, 15, current_date + 150, 'SIM', 'SIM', 0, 0, '68.342.308/0001-59'),
    ('12.345.678/0001-95', '68.342.308/0001-59', 2016, 1, 16, current_date + 150, 'SIM', 'SIM', 0, 0, '68.342.308/0001-59'),
    ('12.345.678/0001-95', '68.342.308/0001-59', 2017, 1, 17, current_date + 150, 'SIM', 'SIM', 0, 0, '68.342.308/0001-59'),
    ('12.345.678/0001-95', '68.342.308/0001-59', 2018, 1, 18, current_date + 150, 'SIM', 'SIM', 0, 0, '68.342.308/0001-59'),
    ('12.345.678/0001-95', '68.342.308/0001-59', 2019, 1, 19, current_date + 150, 'SIM', 'SIM', 0, 0, '68.342.308/0001-59'),
    ('12.345.678/0001-95', '68.342.308/0001-59', 2020, 1, 20, current_date + 150, 'SIM', 'SIM', 0, 0, '68.342.308/0001-59'),
    ('12.345.678/0001-95', '68.342.308/0001-59', 2021, 1, 21, current_date + 240, 'NAO', 'NAO', 0, 0, '68.342.308/0001-59'),
    ('12.345.678/0001-95', '68.342.308/0001-59', 2022, 1, 22, current_date + 240, 'NAO', 'NAO', 0, 0, '68.342.308/0001-59'),
    ('12.345.678/0001-95', '68.342.308/0001-59', 2023, 1, 23, current_date + 240, 'NAO', 'NAO', 0, 0, '68.342.308/0001-59'),
    ('12.345.678/0001-95', '68.342.308/0001-59', 2024, 1, 24, current_date + 240, 'NAO', 'NAO', 0, 0, '68.342.308/0001-59'),
    ('12.345.678/0001-95', '68.342.308/0001-59', 2025, 1, 25, current_date + 240, 'NAO', 'NAO', 0, 0, '68.342.308/0001-59'),
    ('12.345.678/0001-95', '68.342.308/0001-59', 2026, 1, 26, current_date + 240, 'NAO', 'NAO', 0, 0, '68.342.308/0001-59'),
    ('12.345.678/0001-95', '68.342.308/0001-59', 2027, 1, 27, current_date + 240, 'NAO', 'NAO', 0, 0, '68.342.308/0001-59'),
    ('12.345.678/0001-95', '68.342.308/0001-59', 2028, 1, 28, current_date + 240, 'NAO', 'NAO', 0, 0, '68.342.308/0001-59'),
    ('12.345.678/0001-95', '68.342.308/0001-59', 2029, 1, 29, current_date + 240, 'NAO', 'NAO', 0, 0, '68.342.308/0001-59'),
    ('12.345.678/0001-95', '68.342.308/0001-59', 2030, 1, 30, current_date + 240, 'NAO', 'NAO', 0, 0, '68.342.308/0001-59'),
    ('12.345.678/0001-95', '65.560.803/0001-46', 3001, 1, 1, current_date + 90, 'SIM', 'SIM', pg_temp.demo_ano(2), pg_temp.demo_mes(2), '65.560.803/0001-46'),
    ('12.345.678/0001-95', '65.560.803/0001-46', 3002, 1, 2, current_date + 90, 'SIM', 'SIM', pg_temp.demo_ano(2), pg_temp.demo_mes(2), '65.560.803/0001-46'),
    ('12.345.678/0001-95', '65.560.803/0001-46', 3003, 1, 3, current_date + 90, 'SIM', 'SIM', pg_temp.demo_ano(2), pg_temp.demo_mes(2), '65.560.803/0001-46'),
    ('12.345.678/0001-95', '65.560.803/0001-46', 3004, 1, 4, current_date + 90, 'SIM', 'SIM', 0, 0, '65.560.803/0001-46'),
    ('12.345.678/0001-95', '65.560.803/0001-46', 3005, 1, 5, current_date + 90, 'SIM', 'SIM', 0, 0, '65.560.803/0001-46'),
    ('12.345.678/0001-95', '65.560.803/0001-46', 3006, 1, 6, current_date + 90, 'SIM', 'SIM', 0, 0, '65.560.803/0001-46'),
    ('12.345.678/0001-95', '65.560.803/0001-46', 3007, 1, 7, current_date + 90, 'SIM', 'SIM', 0, 0, '65.560.803/0001-46'),
    ('12.345.678/0001-95', '65.560.803/0001-46', 3008, 1, 8, current_date + 90, 'SIM', 'SIM', 0, 0, '65.560.803/0001-46'),
    ('12.345.678/0001-95', '65.560.803/0001-46', 3009, 1, 9, current_date + 90, 'SIM', 'SIM', 0, 0, '65.560.803/0001-46'),
    ('12.345.678/0001-95', '65.560.803/0001-46', 3010, 1, 10, current_date + 90, 'SIM', 'SIM', 0, 0, '65.560.803/0001-46'),
    ('12.345.678/0001-95', '65.560.803/0001-46', 3011, 1, 11, current_date + 240, 'NAO', 'NAO', 0, 0, '65.560.803/0001-46'),
    ('12.345.678/0001-95', '65.560.803/0001-46', 3012, 1, 12, current_date + 240, 'NAO', 'NAO', 0, 0, '65.560.803/0001-46'),
    ('12.345.678/0001-95', '65.560.803/0001-46', 3013, 1, 13, current_date + 240, 'NAO', 'NAO', 0, 0, '65.560.803/0001-46'),
    ('12.345.678/0001-95', '65.560.803/0001-46', 3014, 1, 14, current_date + 240, 'NAO', 'NAO', 0, 0, '65.560.803/0001-46'),
    ('12.345.678/0001-95', '65.560.803/0001-46', 3015, 1, 15, current_date + 240, 'NAO', 'NAO', 0, 0, '65.560.803/0001-46'),
    ('12.345.678/0001-95', '65.560.803/0001-46', 3016, 1, 16, current_date + 240, 'NAO', 'NAO', 0, 0, '65.560.803/0001-46'),
    ('12.345.678/0001-95', '65.560.803/0001-46', 3017, 1, 17, current_date + 240, 'NAO', 'NAO', 0, 0, '65.560.803/0001-46'),
    ('12.345.678/0001-95', '65.560.803/0001-46', 3018, 1, 18, current_date + 240, 'NAO', 'NAO', 0, 0, '65.560.803/0001-46'),
    ('12.345.678/0001-95', '76.816.154/0001-18', 5001, 3, 1, pg_temp.demo_date(4, 15), 'SIM', 'SIM', 0, 0, '76.816.154/0001-18'),
    ('12.345.678/0001-95', '76.816.154/0001-18', 5002, 3, 2, pg_temp.demo_date(4, 15), 'SIM', 'SIM', 0, 0, '76.816.154/0001-18'),
    ('12.345.678/0001-95', '76.816.154/0001-18', 5003, 3, 3, pg_temp.demo_date(4, 15), 'SIM', 'SIM', 0, 0, '76.816.154/0001-18'),
    ('12.345.678/0001-95', '76.816.154/0001-18', 5004, 3, 4, pg_temp.demo_date(4, 15), 'SIM', 'SIM', 0, 0, '76.816.154/0001-18'),
    ('12.345.678/0001-95', '76.816.154/0001-18', 5005, 3, 5, pg_temp.demo_date(4, 15), 'SIM', 'SIM', 0, 0, '76.816.154/0001-18'),
    ('12.345.678/0001-95', '76.816.154/0001-18', 5006, 3, 6, pg_temp.demo_date(4, 15), 'SIM', 'SIM', 0, 0, '76.816.154/0001-18'),
    ('12.345.678/0001-95', '76.816.154/0001-18', 5007, 3, 7, pg_temp.demo_date(4, 15), 'SIM', 'SIM', 0, 0, '76.816.154/0001-18'),
    ('12.345.678/0001-95', '76.816.154/0001-18', 5008, 3, 8, pg_temp.demo_date(4, 15), 'SIM', 'SIM', 0, 0, '76.816.154/0001-18'),
    ('12.345.678/0001-95', '76.816.154/0001-18', 5009, 3, 9, pg_temp.demo_date(4, 15), 'SIM', 'SIM', 0, 0, '76.816.154/0001-18'),
    ('12.345.678/0001-95', '76.816.154/0001-18', 5010, 3, 10, pg_temp.demo_date(4, 15), 'SIM', 'SIM', 0, 0, '76.816.154/0001-18'),
    ('12.345.678/0001-95', '10.413.203/0001-63', 6001, 1, 1, current_date + 20, 'SIM', 'SIM', 0, 0, '10.413.203/0001-63'),
    ('12.345.678/0001-95', '10.413.203/0001-63', 6002, 1, 2, current_date + 20, 'SIM', 'SIM', 0, 0, '10.413.203/0001-63'),
    ('12.345.678/0001-95', '10.413.203/0001-63', 6003, 1, 3, current_date + 20, 'SIM', 'SIM', 0, 0, '10.413.203/0001-63'),
    ('12.345.678/0001-95', '10.413.203/0001-63', 6004, 1, 4, current_date + 20, 'SIM', 'SIM', 0, 0, '10.413.203/0001-63'),
    ('12.345.678/0001-95', '10.413.203/0001-63', 6005, 1, 5, current_date + 20, 'SIM', 'SIM', 0, 0, '10.413.203/0001-63');

-- Conjugated-invoice forms.
INSERT INTO frmtrn04 (prf_cod, usr_cnpj, cfc1_ctr, cfc1_canc, tdf_cod, cfc1_nf, cfc1_ano, cfc1_mes, cfc1_imp, cfc1_dtl) VALUES
    ('12.345.678/0001-95', '46.446.450/0001-03', 4001, 'NAO', 2, 1, pg_temp.demo_ano(3), pg_temp.demo_mes(3), 'SIM', current_date + 200),
    ('12.345.678/0001-95', '46.446.450/0001-03', 4002, 'NAO', 2, 2, pg_temp.demo_ano(3), pg_temp.demo_mes(3), 'SIM', current_date + 200),
    ('12.345.678/0001-95', '46.446.450/0001-03', 4003, 'NAO', 2, 3, pg_temp.demo_ano(3), pg_temp.demo_mes(3), 'SIM', current_date + 200),
    ('12.345.678/0001-95', '46.446.450/0001-03', 4004, 'NAO', 2, 4, pg_temp.demo_ano(2), pg_temp.demo_mes(2), 'SIM', current_date + 200),
    ('12.345.678/0001-95', '46.446.450/0001-03', 4005, 'NAO', 2, 5, pg_temp.demo_ano(2), pg_temp.demo_mes(2), 'SIM', current_date + 200),
    ('12.345.678/0001-95', '46.446.450/0001-03', 4006, 'SIM', 2, 6, pg_temp.demo_ano(2), pg_temp.demo_mes(2), 'SIM', current_date + 200),
    ('12.345.678/0001-95', '46.446.450/0001-03', 4007, 'NAO', 2, 7, 0, 0, 'SIM', current_date + 200),
    ('12.345.678/0001-95', '46.446.450/0001-03', 4008, 'NAO', 2, 8, 0, 0, 'SIM', current_date + 200),
    ('12.345.678/0001-95', '46.446.450/0001-03', 4009, 'NAO', 2, 9, 0, 0, 'SIM', current_date + 200),
    ('12.345.678/0001-95', '46.446.450/0001-03', 4010, 'NAO', 2, 10, 0, 0, 'SIM', current_date + 200),
    ('12.345.678/0001-95', '87.994.506/0001-41', 4101, 'NAO', 2, 1, pg_temp.demo_ano(2), pg_temp.demo_mes(2), 'SIM', current_date + 200),
    ('12.345.678/0001-95', '87.994.506/0001-41', 4102, 'NAO', 2, 2, pg_temp.demo_ano(2), pg_temp.demo_mes(2), 'SIM', current_date + 200),
    ('12.345.678/0001-95', '87.994.506/0001-41', 4103, 'NAO', 2, 3, 0, 0, 'SIM', current_date + 200),
    ('12.345.678/0001-95', '87.994.506/0001-41', 4104, 'NAO', 2, 4, 0, 0, 'SIM', current_date + 200),
    ('12.345.678/0001-95', '87.994.506/0001-41', 4105, 'NAO', 2, 5, 0, 0, 'SIM', current_date + 200),
    ('12.345.678/0001-95', '87.994.506/0001-41', 4106, 'NAO', 2, 6, 0, 0, 'SIM', current_date + 200),
    ('12.345.678/0001-95', '87.994.506/0001-41', 4107, 'NAO', 2, 7, 0, 0, 'SIM', current_date + 200),
    ('12.345.678/0001-95', '87.994.506/0001-41', 4108, 'NAO', 2, 8, 0, 0, 'SIM', current_date + 200);

-- Stand-alone invoices: two printed in closed and open months, one withheld by its taker,
-- and one of the current month still waiting to be printed.
INSERT INTO dectrn07 (prf_cod, usr_cnpj, cpt_ano, cpt_mes, nf_ctr, nf_dat, nf_imp, nf_impret, nf_issret, nf_val, nf_valtrib, nf_iss, nf_canc, nf_val1, nf_val2, nf_val3, nf_ativ1, nf_ativ2, nf_ativ3, nf_desc1, nf_desc2, nf_desc3, nf_aliq1, nf_aliq2, nf_aliq3, nf_num, tdf_cod, nf_dia, nf_cnpj, nf_ie, nf_rsocial, nf_end, nf_numero, nf_compl, nf_bai, nf_cid, nf_est, nf_cep, nf_fone, nf_inscr, nf_fat1n, nf_fat1d, nf_fat1v, nf_fat2n, nf_fat2d, nf_fat2v, nf_item1, nf_item2, nf_item3, nf_qtd1, nf_qtd2, nf_qtd3, nf_vun1, nf_vun2, nf_vun3, nf_cid1, nf_cid2, nf_cid3, nf_cidn1, nf_cidn2, nf_cidn3, nf_locr1, nf_locr2, nf_locr3, nf_benef, nf_ded, nf_inss, nf_irrf, nf_csll) VALUES
    ('12.345.678/0001-95', '63.004.119/0001-52', pg_temp.demo_ano(3), pg_temp.demo_mes(3), 100001, pg_temp.demo_date(3, 12), 'SIM', 'NAO', 0.00, 16500.00, 16500.00, 495.00, 'NAO', 4500.00, 12000.00, 0.00, 'ENGENHARIA, AGRONOMIA, AGRIMENSURA, ARQUITETURA, GEOLOGIA, U', 'EXECUÇÃO, POR ADMINISTRAÇÃO, EMPREITADA OU SUBEMPREITADA, DE', 'REPARAÇÃO, CONSERVAÇÃO E REFORMA DE EDIFÍCIOS, ESTRADAS, PON', 'ENGENHARIA, AGRONOMIA, AGRIMENSURA, ARQUITETURA, GEOLOGIA, U', 'EXECUÇÃO, POR ADMINISTRAÇÃO, EMPREITADA OU SUBEMPREITADA, DE', 'REPARAÇÃO, CONSERVAÇÃO E REFORMA DE EDIFÍCIOS, ESTRADAS, PON', 3.0, 3.0, 3.0, 1, 1, pg_temp.demo_day(3, 12), '77.512.642/0001-02', '', 'MADEIREIRA TRÊS PINHEIROS LTDA', 'RUA DAS ARAUCÁRIAS', '174', '', 'VILA NOVA', 'VALE VERDE', 'SC', 89990220, 0, '', '001/1', pg_temp.demo_date(3, 27), 8250.00, '001/2', pg_temp.demo_date(2, 27), 8250.00, '07.01', '07.02', '07.05', 1, 1, 0, 4500.00, 12000.00, 0.00, 0, 4205, 4205, 'LOCAL***', 'VALE VERDE / SC', 'VALE VERDE / SC', 'SIM', 'NAO', 'NAO', 0, 0, 1320.00, 247.50, 165.00),
    ('12.345.678/0001-95', '60.796.276/0001-50', pg_temp.demo_ano(2), pg_temp.demo_mes(2), 100002, pg_temp.demo_date(2, 8), 'SIM', 'NAO', 0.00, 800.00, 800.00, 16.00, 'NAO', 800.00, 0.00, 0.00, 'ODONTOLOGIA.', '', '', 'ODONTOLOGIA.', '', '', 2.0, 0.0, 0.0, 1, 1, pg_temp.demo_day(2, 8), '913.752.077-68', '', 'MARIA DE LOURDES CAMARGO', 'AVENIDA CENTRAL', '10', '', 'CENTRO', 'VALE VERDE', 'SC', 89990010, 0, '', '', '0001-01-01', 0.00, '', '0001-01-01', 0.00, '04.12', '', '', 2, 0, 0, 400.00, 0.00, 0.00, 0, 0, 0, 'LOCAL***', '', '', 'SIM', 'SIM', 'SIM', 0, 0, 0.00, 0.00, 0.00),
    ('12.345.678/0001-95', '63.004.119/0001-52', pg_temp.demo_ano(1), pg_temp.demo_mes(1), 100003, pg_temp.demo_date(1, 20), 'SIM', 'SIM', 240.00, 8000.00, 8000.00, 240.00, 'NAO', 0.00, 0.00, 8000.00, 'ENGENHARIA, AGRONOMIA, AGRIMENSURA, ARQUITETURA, GEOLOGIA, U', 'EXECUÇÃO, POR ADMINISTRAÇÃO, EMPREITADA OU SUBEMPREITADA, DE', 'REPARAÇÃO, CONSERVAÇÃO E REFORMA DE EDIFÍCIOS, ESTRADAS, PON', 'ENGENHARIA, AGRONOMIA, AGRIMENSURA, ARQUITETURA, GEOLOGIA, U', 'EXECUÇÃO, POR ADMINISTRAÇÃO, EMPREITADA OU SUBEMPREITADA, DE', 'REPARAÇÃO, CONSERVAÇÃO E REFORMA DE EDIFÍCIOS, ESTRADAS, PON', 3.0, 3.0, 3.0, 2, 1, pg_temp.demo_day(1, 20), '54.719.347/0001-18', '', 'HOSPITAL SÃO LUCAS DO VALE', 'RUA DA PAZ', '900', '', 'VILA NOVA', 'VALE VERDE', 'SC', 89990230, 35333540, '01222', '', '0001-01-01', 0.00, '', '0001-01-01', 0.00, '07.01', '07.02', '07.05', 0, 0, 1, 0.00, 0.00, 8000.00, 0, 4205, 4205, 'LOCAL***', 'VALE VERDE / SC', 'VALE VERDE / SC', 'SIM', 'NAO', 'NAO', 0, 0, 0.00, 0.00, 0.00),
    ('12.345.678/0001-95', '63.004.119/0001-52', pg_temp.demo_ano(0), pg_temp.demo_mes(0), 100004, pg_temp.demo_date(0, 31), 'NAO', 'NAO', 0.00, 2200.00, 2200.00, 66.00, 'NAO', 2200.00, 0.00, 0.00, 'ENGENHARIA, AGRONOMIA, AGRIMENSURA, ARQUITETURA, GEOLOGIA, U', 'EXECUÇÃO, POR ADMINISTRAÇÃO, EMPREITADA OU SUBEMPREITADA, DE', 'REPARAÇÃO, CONSERVAÇÃO E REFORMA DE EDIFÍCIOS, ESTRADAS, PON', 'ENGENHARIA, AGRONOMIA, AGRIMENSURA, ARQUITETURA, GEOLOGIA, U', 'EXECUÇÃO, POR ADMINISTRAÇÃO, EMPREITADA OU SUBEMPREITADA, DE', 'REPARAÇÃO, CONSERVAÇÃO E REFORMA DE EDIFÍCIOS, ESTRADAS, PON', 3.0, 3.0, 3.0, 3, 1, pg_temp.demo_day(0, 31), '28.178.510/0001-72', '', 'LATICÍNIOS COLONIAL LTDA', 'RUA DOS ESTUDANTES', '211', '', 'BELA VISTA', 'VALE VERDE', 'SC', 89990330, 0, '', '', '0001-01-01', 0.00, '', '0001-01-01', 0.00, '07.01', '07.02', '07.05', 1, 0, 0, 2200.00, 0.00, 0.00, 0, 4205, 4205, 'LOCAL***', 'VALE VERDE / SC', 'VALE VERDE / SC', 'SIM', 'NAO', 'NAO', 0, 0, 0.00, 0.00, 0.00);

-- Payment documents of the printed invoices and of the monthly closings below.
INSERT INTO rectrn01 (prf_cod, rec_doc, usr_cnpj, rec_ano, rec_mes, rec_ref, rec_bco, rec_dte, rec_dtvo, rec_dtv, rec_fat, rec_vlr, rec_aliq, rec_cmo, rec_cm, rec_multao, rec_multa, rec_juroso, rec_juros, rec_desco, rec_desc, rec_txe, rec_obs, rec_cbr, rec_avulso, rec_carne, rec_canc, rec_dva, rec_ss) VALUES
    ('12.345.678/0001-95', '8000000100', '63.004.119/0001-52', pg_temp.demo_ano(3), pg_temp.demo_mes(3), pg_temp.demo_barcode(137.50, pg_temp.demo_date(3, 12), '8000000100'), 0, pg_temp.demo_date(3, 12), pg_temp.demo_date(3, 12), pg_temp.demo_date(3, 12), 4500.00, 135.00, 3.0, 0, 0, 0, 0, 0, 0, 0, 0, 2.50, '', 'NAO', 'SIM', 'NAO', 'NAO', 'NAO', 'NAO'),
    ('12.345.678/0001-95', '8000000200', '63.004.119/0001-52', pg_temp.demo_ano(3), pg_temp.demo_mes(3), pg_temp.demo_barcode(362.50, pg_temp.demo_date(3, 12), '8000000200'), 0, pg_temp.demo_date(3, 12), pg_temp.demo_date(3, 12), pg_temp.demo_date(3, 12), 12000.00, 360.00, 3.0, 0, 0, 0, 0, 0, 0, 0, 0, 2.50, '', 'NAO', 'SIM', 'NAO', 'NAO', 'NAO', 'NAO'),
    ('12.345.678/0001-95', '8000000300', '60.796.276/0001-50', pg_temp.demo_ano(2), pg_temp.demo_mes(2), pg_temp.demo_barcode(18.50, pg_temp.demo_date(2, 8), '8000000300'), 0, pg_temp.demo_date(2, 8), pg_temp.demo_date(2, 8), pg_temp.demo_date(2, 8), 800.00, 16.00, 2.0, 0, 0, 0, 0, 0, 0, 0, 0, 2.50, '', 'NAO', 'SIM', 'NAO', 'NAO', 'NAO', 'NAO'),
    ('12.345.678/0001-95', '8000000400', '68.342.308/0001-59', pg_temp.demo_ano(3), pg_temp.demo_mes(3), pg_temp.demo_barcode(107.50, pg_temp.demo_date(2, 10), '8000000400'), 0, pg_temp.demo_date(2, 5), pg_temp.demo_date(2, 10), pg_temp.demo_date(2, 10), 21250.00, 105.00, 0.0, 0, 0, 0, 0, 0, 0, 0, 0, 2.50, '', 'NAO', 'NAO', 'NAO', 'NAO', 'NAO', 'NAO'),
    ('12.345.678/0001-95', '8000000500', '54.719.347/0001-18', pg_temp.demo_ano(3), pg_temp.demo_mes(3), pg_temp.demo_barcode(578.50, pg_temp.demo_date(2, 10), '8000000500'), 0, pg_temp.demo_date(2, 6), pg_temp.demo_date(2, 10), pg_temp.demo_date(2, 10), 13800.00, 576.00, 0.0, 0, 0, 0, 0, 0, 0, 0, 0, 2.50, '', 'NAO', 'NAO', 'NAO', 'NAO', 'NAO', 'NAO');

-- Monthly closings.
INSERT INTO dectrn01 (prf_cod, usr_cnpj, enc_ano, enc_mes, enc_vlr) VALUES
    ('12.345.678/0001-95', '68.342.308/0001-59', pg_temp.demo_ano(3), pg_temp.demo_mes(3), 105.00);

INSERT INTO dectrn01a (prf_cod, out_cnpj, enct_ano, enct_mes, enct_vlr) VALUES
    ('12.345.678/0001-95', '54.719.347/0001-18', pg_temp.demo_ano(3), pg_temp.demo_mes(3), 576.00);

-- The payment-document counter: the last number issued above.
UPDATE admtrn01 SET prf_guia = 5 WHERE prf_cod = '12.345.678/0001-95';
