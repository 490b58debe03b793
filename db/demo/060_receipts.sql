-- Demo rows: delivery receipts of the five kinds and the receipt counter.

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

-- Receipts, numbered from the municipality's one counter: declarations of invoice issuers,
INSERT INTO dectrn08 (prf_cod, usr_cnpj, den_num, den_dat, tdf_cod, den_nf1, den_nf2, den_nom, den_tpd, den_doc) VALUES
    ('12.345.678/0001-95', '68.342.308/0001-59', 1, pg_temp.demo_date(2, 6), 1, 1, 5, 'CLÁUDIO ROBERTO FAGUNDES', 1, '4.123.456'),
    ('12.345.678/0001-95', '65.560.803/0001-46', 2, pg_temp.demo_date(1, 7), 1, 1, 3, 'ROSANE MARIA KLEIN', 12, '203.947.539-76');

-- of financial institutions,
INSERT INTO dectrn10 (prf_cod, usr_cnpj, den2_num, den2_dat, den2_ano, den2_mes, den2_nom, den2_tpd, den2_doc) VALUES
    ('12.345.678/0001-95', '17.135.199/0001-68', 3, pg_temp.demo_date(2, 9), pg_temp.demo_ano(3), pg_temp.demo_mes(3), 'VALDECIR ANTÔNIO PRESTES', 4, '01234567890');

-- of documents handed in,
INSERT INTO dectrn11 (prf_cod, usr_cnpj, ced_num, ced_dat, ced_des) VALUES
    ('12.345.678/0001-95', '76.816.154/0001-18', 4, pg_temp.demo_date(1, 3), 'Livro de Registro de Prestação de Serviços nº 3, folhas 1 a 50.
Guias de recolhimento do ISSQN dos últimos doze meses.'),
    ('12.345.678/0001-95', '63.004.119/0001-52', 8, pg_temp.demo_date(0, 2), 'Contrato de prestação de serviços de engenharia e a ART da obra "Escola Municipal".');

-- of service takers' declarations,
INSERT INTO dectrn12 (prf_cod, usr_cnpj, den3_ano, den3_mes, den3_num, den3_dat, den3_nom, den3_tpd, den3_doc) VALUES
    ('12.345.678/0001-95', '54.719.347/0001-18', pg_temp.demo_ano(3), pg_temp.demo_mes(3), 5, pg_temp.demo_date(2, 8), 'IVONE TEREZINHA ZAMBONI', 1, '2.345.678'),
    ('12.345.678/0001-95', '65.172.355/0001-03', pg_temp.demo_ano(2), pg_temp.demo_mes(2), 6, pg_temp.demo_date(1, 4), 'GILMAR JOSÉ ROSSETTO', 3, '');

-- and of expired forms returned.
INSERT INTO dectrn13 (prf_cod, usr_cnpj, den4_num, den4_dat, den4_nom, den4_tpd, den4_doc) VALUES
    ('12.345.678/0001-95', '76.816.154/0001-18', 7, pg_temp.demo_date(0, 1), 'SÉRGIO LUIZ MARTINELLI', 2, '12345/00012-SC');

-- The receipt counter: the last number issued above.
UPDATE admtrn01 SET prf_cpent = 8 WHERE prf_cod = '12.345.678/0001-95';
