// Runs the readers of stored values over arbitrary bytes: a serialised array of strings, the
// storage text of a ciphered login, a ciphered value and an old fixed form.
//
// Input: one byte choosing the reader (modulo 4), then the bytes it reads. Every failure must be
// one of the system's exceptions; anything else (a crash, a leak, a sanitizer report) is a
// finding.

#include "foundation/ChiffrementTramontis.h"
#include "foundation/MotDePasseChiffre.h"
#include "platform/Unites.h"
#include "serialisation/ArraySerialisable.h"
#include "serialisation/BinaryFormatter.h"
#include "tests/fuzz/CiblesFuzz.h"

#include <cstdint>

using namespace orv;

static int InitialiserFuzzValeursStockees()
{
    return 0;
}

static int EssayerFuzzValeursStockees(const uint8_t* AData, size_t ATaille)
{
    if (ATaille < 1)
        return 0;
    const QByteArray contenu(reinterpret_cast<const char*>(AData + 1), qsizetype(ATaille - 1));
    try {
        switch (AData[0] % 4) {
        case 0: {
            TMemoryStream flux(contenu);
            TObjetPossede<TBinaryFormatter> formateur(Creer<TBinaryFormatter>(TEncoding::UTF8(), &flux, false));
            TObjetPossede<TArrayOfString> tableau(Creer<TArrayOfString>(0, 100));
            tableau->Deserialiser(formateur.get(), TFSTout::Classe());
            tableau->Ajouter(QStringLiteral("apres"));
            int32_t indice = 0;
            (void)tableau->Chercher(QStringLiteral("apres"), indice, false, tableau->GetNombreElements() - 1);
            break;
        }
        case 1: {
            TypeLoginChiffre login;
            login.FromStringHexa(QString::fromLatin1(contenu));
            (void)login.GetEnClair();
            break;
        }
        case 2: {
            QByteArray clair;
            (void)TryDechiffrerOctets(contenu, clair);
            break;
        }
        default: (void)DechiffrerChaineV1(contenu.constData(), int(contenu.size())); break;
        }
    } catch (const Exception&) {
        // The readers' own errors: what bad input must give.
    }
    return 0;
}

ORV_CIBLE_FUZZ(valeurs_stockees, InitialiserFuzzValeursStockees, EssayerFuzzValeursStockees)
