// Reads the SMS gateway's answers as they come off the wire: descrambled, loaded as XML, then
// judged (answer code, message, contract date) and read into the table of messages.
//
// Input: one mode byte, then the answer's bytes. Mode bit 0: the 2.0 or the 3.0 protocol; bit 1:
// the bytes are scrambled first, so that the reader meets well-formed answers too. The table's
// end must hold; every failure must be one of the system's exceptions.

#include "messaging/GestionnaireSMS.h"
#include "tests/fuzz/CiblesFuzz.h"

#include <cstdint>
#include <cstdlib>

using namespace orv;

namespace {

// The gateway's client with the answer given instead of fetched.
template <class T>
class TGestionnaireSMSFuzz : public T
{
public:
    TGestionnaireSMSFuzz() : T(false) {}
    void Charger(const QByteArray& ABrouille)
    {
        const TypeParametresPasserelleSMS& p = ParametresPasserelleSMS();
        const QByteArray clair = DecrypterFluxSMS(ABrouille, p.Brouillage);
        if (clair.isEmpty())
            return;
        this->FXMLDoc.ChargerOctets(clair, p.TailleMaxReponse);
        this->FDocumentActif = true;
    }
    void Lire(TypeTabSMS ATable)
    {
        CodeRetourServeurSMS code{};
        QString texte;
        QDateTime fin;
        if (!this->LaReponseEstOK(code, texte, fin))
            return;
        int position = 0;
        this->LireReponseSMS(position, ATable);
        if (position < 0 || position > int(ATable.size()))
            abort();
    }
};

template <class T>
void Essayer(const QByteArray& AOctets)
{
    TGestionnaireSMSFuzz<T> g;
    g.Charger(AOctets);
    std::vector<TypeSMS> table(3);
    g.Lire(table);
}

} // namespace

static int InitialiserFuzzReponsesSms()
{
    return 0;
}

static int EssayerFuzzReponsesSms(const uint8_t* AData, size_t ATaille)
{
    if (ATaille < 1)
        return 0;
    QByteArray octets(reinterpret_cast<const char*>(AData + 1), qsizetype(ATaille - 1));
    if (AData[0] & 2)
        octets = CrypterFluxSMS(octets, ParametresPasserelleSMS().Brouillage);
    try {
        if (AData[0] & 1)
            Essayer<TGestionnaireSMSV30>(octets);
        else
            Essayer<TGestionnaireSMSV20>(octets);
    } catch (const Exception&) {
        // One of the system's refusals: what a bad answer must get.
    }
    return 0;
}

ORV_CIBLE_FUZZ(reponses_sms, InitialiserFuzzReponsesSms, EssayerFuzzReponsesSms)
