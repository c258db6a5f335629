// Reads arbitrary bytes as a peer's end point from a frame, and as the address text and machine
// identifier a peer hands the black list.
//
// Input: the bytes, read first as an end point, then as UTF-8 text. Every failure must be one of
// the system's exceptions; anything else (a crash, a leak, a sanitizer report) is a finding.

#include "network/BlackListageClientServeur.h"
#include "network/KXIPAddress.h"
#include "network/KXIPEndPoint.h"
#include "platform/Unites.h"
#include "serialisation/BinaryFormatter.h"
#include "tests/fuzz/CiblesFuzz.h"

#include <cstdint>

using namespace orv;

static int InitialiserFuzzAdressesReseau()
{
    return 0;
}

static int EssayerFuzzAdressesReseau(const uint8_t* AData, size_t ATaille)
{
    const QByteArray octets(reinterpret_cast<const char*>(AData), qsizetype(ATaille));
    TMemoryStream flux(octets);
    TObjetPossede<TBinaryFormatter> formateur(Creer<TBinaryFormatter>(TEncoding::UTF8(), &flux, false));
    formateur->SetAvecException(true);
    TObjetPossede<TIPEndPoint> point(Creer<TIPEndPoint>(false));
    try {
        point->Deserialiser(formateur.get(), TFSTout::Classe());
        point->ToString();
    } catch (const Exception&) {
        // The reader's own errors: what bad input must give.
    }

    const QString texte = QString::fromUtf8(octets);
    QString formattee;
    TIPAddress::TryParse(texte, formattee);
    TObjetPossede<TClassBlackListageClientServeur> liste(Creer<TClassBlackListageClientServeur>());
    liste->SetLimiteBlackListage(TypeGenreEntiteABlacklister::EntiteMachine, 2);
    liste->DeclarerEvenement(QStringLiteral("Identification"), true, true, 1, 1);
    TDateTime delai;
    for (int i = 0; i < 3; ++i) {
        liste->EnregistrerResultatEvenement(QStringLiteral("Identification"), texte, texte, true, texte);
        liste->AutoriserEvenement(texte, texte, delai);
    }
    liste->ProduireChainePourAffichageHTMLBlackListIP();
    return 0;
}

ORV_CIBLE_FUZZ(adresses_reseau, InitialiserFuzzAdressesReseau, EssayerFuzzAdressesReseau)
