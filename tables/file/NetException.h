#pragma once
// The exceptions that end a database operation. Each carries an error result holding the
// gathered details, and travels through formatters like any EResultat.

#include "platform/rtl/ResourceString.h"
#include "serialisation/Erreur.h"
#include "serialisation/Resultat.h"

#include <boost/describe/enum.hpp>
#include <cstdint>

namespace orv {

ORV_RESOURCESTRING(NetException_RS_LectureImpossible, u"Lecture de la base impossible")
ORV_RESOURCESTRING(NetException_RS_LectureImpossibleRaisonInconnue, u"Lecture de ce fichier de données impossible !")

// Recognised by the network layer: the server must stop.
struct IArretServeurNecessaire : IInterface
{
    static constexpr TGUID IID = "{511D0675-E0BC-4961-9430-12E78C7B8C2E}"_guid;

protected:
    ~IArretServeurNecessaire() = default;
};

ORV_EXCEPTION(EExceptionNet, EResultat)
ORV_EXCEPTION(EExceptionDeserializationNetDonnee, EExceptionNet)
ORV_EXCEPTION(EExceptionSerializationNetDonnee, EExceptionNet)
ORV_EXCEPTION(EExceptionLectureStream, EExceptionNet)
ORV_EXCEPTION(EExceptionLectureFichier, EExceptionNet)
ORV_EXCEPTION(EExceptionFormatFichierInconnu, EExceptionNet)
ORV_EXCEPTION(EExceptionFichierManquant, EExceptionNet)
ORV_EXCEPTION(EExceptionLectureCommandesSurConversion, EExceptionNet)
ORV_EXCEPTION(EExceptionEcritureFichier, EExceptionNet)
ORV_EXCEPTION(EExceptionEcritureFichierPhysique, EExceptionEcritureFichier)
ORV_EXCEPTION(EExceptionEcritureCommande, EExceptionNet)
ORV_EXCEPTION(EExceptionSerialisationArticle, EExceptionNet)
ORV_EXCEPTION(EExceptionDeserialisationArticle, EExceptionNet)
ORV_EXCEPTION(EExceptionVerrouillageFichier, EExceptionNet)
ORV_EXCEPTION(EExceptionControlePostLecture, EExceptionNet)
ORV_EXCEPTION(EExceptionControlePreEcriture, EExceptionNet)

// Why a read was given up. Every read abort the database raises uses ErreurInconnue.
enum class TypeCauseAbandonLecture : uint8_t {
    PasDErreur,
    VersionUlterieure,
    ResterSilencieux,
    CausePreRenseignee,
    ErreurInconnue
};
BOOST_DESCRIBE_ENUM(TypeCauseAbandonLecture, PasDErreur, VersionUlterieure, ResterSilencieux, CausePreRenseignee,
                    ErreurInconnue)

// A read the database gives up. The cause, the message and the title do not travel.
class EExceptionAbandonLecture : public EExceptionNet
{
    ORV_CLASSE(EExceptionAbandonLecture, EExceptionNet)
public:
    using EExceptionNet::EExceptionNet;
    // The message and the title stay empty.
    EExceptionAbandonLecture(TypeCauseAbandonLecture ACause, const Ref<IResultat>& AErreur);

    void AffecterMessageEtTitre(const QString& AMessage, const QString& ATitre);
    // Nothing for ResterSilencieux, nor for CausePreRenseignee with a message; otherwise the
    // title and message of an unreadable base.
    virtual void DeterminerMessageEtTitreSelonCause();

    TypeCauseAbandonLecture Cause() const { return FCause; }
    const QString& MessageAbandon() const { return FMessage; }
    const QString& Titre() const { return FTitre; }

private:
    TypeCauseAbandonLecture FCause = TypeCauseAbandonLecture::PasDErreur;
    QString FMessage;
    QString FTitre;
};

// The choice to recover a backup file instead of opening the base.
class EExceptionAbandonPourRecuperationBackup : public EExceptionNet
{
    ORV_CLASSE(EExceptionAbandonPourRecuperationBackup, EExceptionNet)
public:
    using EExceptionNet::EExceptionNet;
    EExceptionAbandonPourRecuperationBackup(const QString& ANomFichierBackup, const Ref<IResultat>& AErreur)
        : EExceptionNet(AErreur), FNomFichierBackup(ANomFichierBackup)
    {}

    const QString& NomFichierBackup() const { return FNomFichierBackup; }

private:
    QString FNomFichierBackup;
};

class EExceptionArretServeurNecessaire : public EExceptionNet, public IArretServeurNecessaire
{
    ORV_CLASSE(EExceptionArretServeurNecessaire, EExceptionNet)
    ORV_INTERFACES(EExceptionNet, IArretServeurNecessaire)
public:
    using EExceptionNet::EExceptionNet;
};

// A TErreur of the message, as the result an exception of this family carries.
[[nodiscard]] Ref<IResultat> ResultatErreur(const QString& AMessage);
// What an exception reports as a result: the result it carries, else an error made of its
// message.
[[nodiscard]] Ref<IResultat> ResultatDeException(const std::exception& AException);

// Inside a handler: the failure being handled gathered into AErreur under ATitre (a plain
// exception's message made an error), then raised as E carrying the gathered error; a read
// given up stays one, with the gathered error. Exceptions of no known family go on as they are.
template <class E>
[[noreturn]] void LeverRassemblee(Ref<IErreur>& AErreur, const QString& ATitre)
{
    try {
        throw;
    } catch (const EExceptionAbandonLecture& e) {
        AjouterAErreur(e.Resultat().get(), AErreur, ATitre);
        throw EExceptionAbandonLecture(e.Cause(), Ref<IResultat>(AErreur));
    } catch (const EExceptionNet& e) {
        AjouterAErreur(e.Resultat().get(), AErreur, ATitre);
        throw E(Ref<IResultat>(AErreur));
    } catch (const Exception& e) {
        AjouterAErreur(ResultatErreur(e.Message()).get(), AErreur, ATitre);
        throw E(Ref<IResultat>(AErreur));
    }
}

void InitialiserUniteNetException();

} // namespace orv
