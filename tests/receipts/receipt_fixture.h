#pragma once
// Rows for the tests of the delivery receipts: a municipality with its receipt counter, a city
// and postal code, a registered taxpayer and the fiscal document types; and the report preview
// read back as text.
#include "tests/harness/preview.h"
#include "tests/registers/registers_fixture.h"

#include <QTemporaryDir>

namespace receipttest {

using regtest::kPrf;
inline const QString kUsr = QStringLiteral("11.222.333/0001-81");
inline const QString kOther = QStringLiteral("44.555.666/0001-72");

class ReceiptTest : public regtest::RegisterTest {
protected:
    void SetUp() override {
        RegisterTest::SetUp();
        // A day in 2041: the receipts carry the real year.
        kztest::setNow(QDateTime(QDate(2041, 3, 5), QTime(10, 0, 0)));
        regtest::addMunicipality();
        kztest::exec("UPDATE admtrn01 SET prf_cpent = 41");
        regtest::addCity(123, "Vale Verde", "MG");
        regtest::addPostalCode(35500000, 123);
        kztest::exec(QStringLiteral("INSERT INTO cadtrn04 (prf_cod, usr_cnpj, usr_rsocial, usr_inscr, usr_end, usr_numero, "
                                    "cep_cod) VALUES ('%1', '%2', 'Padaria Central Ltda', '123456', 'Rua Direita', '45', "
                                    "35500000)")
                         .arg(kPrf, kUsr));
        kztest::exec("INSERT INTO cadtrn03 VALUES (1, 'NF. Serviços'), (2, 'NF. Conjugada')");
    }
    void TearDown() override {
        closePreviews();
        RegisterTest::TearDown();
    }

    static KzPreview* preview() { return kztest::visiblePreview(); }
    static void closePreviews() { kztest::closePreviews(); }
    // The pages of the preview that is open now, as text (closing it); none when no preview is.
    QStringList previewPages() {
        return kztest::previewPagesAsText(m_dir.filePath(QStringLiteral("r%1.pdf").arg(++m_count)));
    }
    // The lines of a page without their leading and repeated blanks.
    static QStringList lines(const QString& page) {
        QStringList out;
        for (QString l : page.split('\n')) {
            l = l.simplified();
            if (!l.isEmpty()) out << l;
        }
        return out;
    }

    QTemporaryDir m_dir;
    int m_count = 0;
};

}  // namespace receipttest
