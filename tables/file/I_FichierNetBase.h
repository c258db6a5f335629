#pragma once
// What a database's file offers: its name, the file formatter object it is open through, the
// data items it stores, and the whole-base read, write and command append. The database, the
// formatters and the class list reach the file through this interface only; the file's class
// builds on them.

#include "platform/rtl/DynArray.h"
#include "serialisation/Erreur.h"
#include "serialisation/I_Formatter.h"
#include "tables/file/Type_CommandeSerialisee.h"
#include "tables/file/Type_ModeOuvertureFichier.h"

#include <QStringList>
#include <functional>

namespace orv {

class TCustomNetDonnee;
class TFichierReseau;
class TNetBase;
class TGestionnaireInvocateursMultiples;
class TStream;
struct IProgression;
struct IBinaryFormatter;

struct IFichierNetBase : IInterface
{
    static constexpr TGUID IID = "{2383A4CD-9EA5-4F6E-8BBD-B02975A063AF}"_guid;

    // With its full stop; applied at once to the file name.
    virtual void SetExtension(const QString& AExtension) = 0;
    virtual QString GetExtension() = 0;
    // The full path, ending with the extension; empty until a name is given.
    virtual QString GetNomFichier() = 0;
    // An empty name changes nothing. With APrendreExtension the name's own extension, when it
    // has one, becomes the file's. No error.
    virtual void SetNomFichier(const QString& ANom, bool APrendreExtension, Ref<IErreur>& AErreur) = 0;
    // A file is open and the system still reaches it.
    virtual bool EstOuvert() = 0;
    virtual bool Existe() = 0;
    // True when no file remains.
    virtual bool Supprimer() = 0;
    // The open file (a memory copy while the base is read); nil when nothing is open. Setting
    // it only substitutes: the one set aside stays its holder's.
    virtual TFichierReseau* GetFichierReseau() = 0;
    virtual void SetFichierReseau(TFichierReseau* AFichier) = 0;
    virtual TNetBase* GetBase() = 0;
    // Replaces an existing ANom by an empty file, safely.
    virtual void ViderFichier(const QString& ANom, Ref<IErreur>& AErreur) = 0;
    // From the disk (a system copy) or from the open file (a new file made safely).
    virtual void CopierVers(const QString& ADestination, bool ADepuisDisque, Ref<IErreur>& AErreur) = 0;
    // The whole file as one stream field; the file is opened for the time of it when closed.
    virtual void EcrireDansFormateur(IBinaryFormatter* AFormateur) = 0;
    // Hands the receiver the file name and the open stream when the file exists and is open.
    virtual bool Exporter(const std::function<void(const QString&, TStream*)>& AReceveur) = 0;
    // Closes what is open, then opens the file with a safe rewrite, created when missing.
    virtual void Creer(TypeModeOuvertureFichier AMode, Ref<IErreur>& AErreur) = 0;
    // Opens an existing file unless one is open; AReessayer retries an open refused by sharing.
    virtual void Ouvrir(TypeModeOuvertureFichier AMode, bool AReessayer, Ref<IErreur>& AErreur) = 0;
    virtual void Fermer() = 0;
    // Pushes what was appended to the disk. Raises EExceptionEcritureFichierPhysique, the
    // commands then still pending.
    virtual void Flush() = 0;
    // The open stream's size (or the file's on disk) with the formatter class's header and
    // footer.
    virtual int64_t GetTaille() = 0;
    virtual int32_t ValeurFichier() = 0;
    // Makes sure the file is open and reachable: without AReouvrir, raises when it is not;
    // with it, opens it again in the mode it had. Raises EExceptionEcritureFichier.
    virtual void Reouvrir(bool AReouvrir) = 0;
    // Once each; the item leaves the list when it is destroyed.
    virtual void AjouterNetDonnee(TCustomNetDonnee* ADonnee) = 0;
    // Commands were appended since the last flush.
    virtual bool GetCommandesEnAttente() = 0;
    // Appends at once, at the end of the open file, the sections of the commands meant for the
    // file. Raises EExceptionEcritureFichier; a short append is taken back (or, when even that
    // fails, before the next append).
    virtual void EcrireCommandes(TOpenArray<TypeCommandeSerialisee> ACommandes, Ref<IErreur>& AErreur) = 0;
    virtual void SetGestionnaireInvocateurs(TGestionnaireInvocateursMultiples* AGestionnaire) = 0;
    // The whole base from the open file; AClassesLues (may be nil) receives the class names of
    // the tables read.
    virtual void Lire(QStringList* AClassesLues, IProgression* AProgression, Ref<IErreur>& AErreur) = 0;
    // The whole base into the file (ADestination nil) or into a formatter.
    virtual void Ecrire(IFormatter* ADestination, IProgression* AProgression, Ref<IErreur>& AErreur) = 0;
    virtual void LireParametresBase(IFormatter* AFormateur, Ref<IErreur>& AErreur) = 0;
    virtual void EcrireParametresBase(IFormatter* AFormateur, Ref<IErreur>& AErreur) = 0;

protected:
    ~IFichierNetBase() = default;
};

} // namespace orv
