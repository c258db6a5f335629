#pragma once
// The file of a database: its name and extension, the file formatter object it is open through,
// the data items it stores in their write order, and the whole-base read and write, each made
// through a formatter of the database's formatter class, which knows the file's sections.
//
// A full write is built in memory first and only then put in the file's place, through the safe
// rewrite of the file formatter object: a crash or a full disk leaves the previous base whole.
// A read works on a memory copy of the file (substituted by the database's read source), so the
// file stays open and locked in its mode throughout.

#include "platform/rtl/Object.h"
#include "platform/rtl/ResourceString.h"
#include "serialisation/Erreur.h"
#include "tables/file/I_FichierNetBase.h"
#include "tables/file/NetDonnee.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace orv {

class TMemoryStream;
class TNetDatabaseFormatter;

ORV_RESOURCESTRING(FichierNetBase_RS_ErreurLecture, u"TNetFichier.Lire : Erreur de lecture %s")
ORV_RESOURCESTRING(FichierNetBase_RS_FormatInconnu, u"TNetFichier.Lire : Format de fichier inconnu")
ORV_RESOURCESTRING(FichierNetBase_RS_ErreurLectureDonnees, u"Erreur de lecture donnees")
ORV_RESOURCESTRING(FichierNetBase_RS_ErreurLectureCommandes, u"%s : Erreur de lecture")
ORV_RESOURCESTRING(FichierNetBase_RS_CommandesSurConversion,
                   u"Des commandes de modification ne peuvent être rejouées sur une base à convertir (%s)")
ORV_RESOURCESTRING(FichierNetBase_RS_FinCommandesTronquee,
                   u"%s : fin de fichier incomplète ignorée (%d octets à partir de la position %d)")
ORV_RESOURCESTRING(FichierNetBase_RS_ErreurEcriture, u"TNetFichier.Ecrire : Erreur sur écriture %s")
ORV_RESOURCESTRING(FichierNetBase_RS_AucuneClasseEcriture, u"TNetFichier.Ecrire : Aucune classe d'écriture trouvée")
ORV_RESOURCESTRING(FichierNetBase_RS_ErreurEcritureDonnees, u"%s : Erreur d'écriture")
ORV_RESOURCESTRING(FichierNetBase_RS_EcritureLectureSeule,
                   u"TNetFichier.Ecrire : le fichier %s est ouvert en lecture seule")
ORV_RESOURCESTRING(FichierNetBase_RS_CopieImpossible, u"Impossible de copier le fichier %s en %s")
ORV_RESOURCESTRING(FichierNetBase_RS_CreationImpossible, u"Impossible de créer le fichier %s")
ORV_RESOURCESTRING(FichierNetBase_RS_FichierInexistant, u"Le fichier %s n'existe pas")
ORV_RESOURCESTRING(FichierNetBase_RS_OuvertureImpossible, u"Impossible d'ouvrir le fichier %s")
ORV_RESOURCESTRING(FichierNetBase_RS_FichierOuvertInvalide, u"Fichier ouvert invalide")
ORV_RESOURCESTRING(FichierNetBase_RS_ReouvertureImpossible, u"RéOuverture fichier impossible")
ORV_RESOURCESTRING(FichierNetBase_RS_FlushImpossible, u"Ecriture sur disque du fichier %s impossible : %s")
ORV_RESOURCESTRING(FichierNetBase_RS_ErreurEcritureCommandes,
                   u"TNetFichier.EcrireCommandes : Erreur sur écriture commandes %s")

class TFichierReseau;
class THandleStream;
class TNetBase;
class TNetFormatter;

class TFichierNetBase : public TObjetInterfacable, public INetEnvoiPartiel, public IFichierNetBase
{
    ORV_CLASSE(TFichierNetBase, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, INetEnvoiPartiel, IFichierNetBase)
public:
    // The customisation makes a base's file through the file class.
    using ConstructeurVirtuel = TFichierNetBase*(TNetBase*, TClass);

    // Freed by its last reference. AFormateurClasse: the formatter class of the open file (the
    // binary formatter).
    TFichierNetBase(TNetBase* ABase, TClass AFormateurClasse);
    ~TFichierNetBase() override;

    // INetEnvoiPartiel: every registered item that supports it follows.
    void InitialiserEnvoiPartiel() override;
    void TerminerEnvoiPartiel() override;
    bool GetEnvoiPartiel() override { return FEnvoiPartiel; }
    void SetEnvoiPartiel(bool AValeur) override;

    void SetExtension(const QString& AExtension) override;
    QString GetExtension() override { return FExtension; }
    QString GetNomFichier() override { return FNomFichier; }
    void SetNomFichier(const QString& ANom, bool APrendreExtension, Ref<IErreur>& AErreur) override;
    bool EstOuvert() override;
    bool Existe() override;
    bool Supprimer() override;
    TFichierReseau* GetFichierReseau() override { return FFichier; }
    void SetFichierReseau(TFichierReseau* AFichier) override { FFichier = AFichier; }
    TNetBase* GetBase() override { return FBase; }
    void ViderFichier(const QString& ANom, Ref<IErreur>& AErreur) override;
    void CopierVers(const QString& ADestination, bool ADepuisDisque, Ref<IErreur>& AErreur) override;
    void EcrireDansFormateur(IBinaryFormatter* AFormateur) override;
    bool Exporter(const std::function<void(const QString&, TStream*)>& AReceveur) override;
    void Creer(TypeModeOuvertureFichier AMode, Ref<IErreur>& AErreur) override;
    void Ouvrir(TypeModeOuvertureFichier AMode, bool AReessayer, Ref<IErreur>& AErreur) override;
    void Fermer() override;
    void Flush() override;
    int64_t GetTaille() override;
    int32_t ValeurFichier() override;
    void Reouvrir(bool AReouvrir) override;
    void AjouterNetDonnee(TCustomNetDonnee* ADonnee) override;
    bool GetCommandesEnAttente() override { return FCommandesEnAttente; }
    void EcrireCommandes(TOpenArray<TypeCommandeSerialisee> ACommandes, Ref<IErreur>& AErreur) override;
    void SetGestionnaireInvocateurs(TGestionnaireInvocateursMultiples* AGestionnaire) override
    {
        FGestionnaireInvocateurs = AGestionnaire;
    }
    void Lire(QStringList* AClassesLues, IProgression* AProgression, Ref<IErreur>& AErreur) override;
    void Ecrire(IFormatter* ADestination, IProgression* AProgression, Ref<IErreur>& AErreur) override;
    // Nothing, no error: no file class of this system keeps base parameters.
    void LireParametresBase(IFormatter* AFormateur, Ref<IErreur>& AErreur) override;
    void EcrireParametresBase(IFormatter* AFormateur, Ref<IErreur>& AErreur) override;

    // The steps of a read and of a write, through the formatter of the operation.
    virtual void LireEntete(Ref<IErreur>& AErreur);
    virtual void LireDonnees(QStringList* AClassesLues, IProgression* AProgression, Ref<IErreur>& AErreur);
    virtual void LireCommandes(Ref<IErreur>& AErreur);
    virtual void EcrireEntete(Ref<IErreur>& AErreur);
    virtual void EcrireDonnees(IProgression* AProgression, Ref<IErreur>& AErreur);

    // Where the open disk file ends, as its last append left it, while nothing else wrote to it
    // through its stream since; -1 otherwise (the caller asks the system). Spares the checks
    // that follow every change a look at the disk.
    int64_t FinApresAjout();

    // The items in their write order.
    const std::vector<TCustomNetDonnee*>& Donnees() const { return FDonnees; }

    // A full image put in the open disk file's place in three steps, so that its bytes can go
    // to the disk on another thread while the base goes on appending to the open file:
    // PreparerImageDifferee makes the image in memory and holds the file's safe rewrite in the
    // file's mode (calling thread); Ecrire writes the image into it and pushes it to the disk
    // (any thread: it touches the rewrite's stream alone); RemplacerParImageDifferee (calling
    // thread) adds what was appended to the open file since the preparation, pushes it and
    // renames the new file over the old one. Until that rename the old file stays whole and
    // held; a rewrite that is not put in place is dropped when the object goes.
    class TImageDifferee
    {
    public:
        ~TImageDifferee();
        TImageDifferee(const TImageDifferee&) = delete;
        TImageDifferee& operator=(const TImageDifferee&) = delete;
        // Raises the stream's failure (EWriteError with the system's reason). Once written, the
        // image's memory is given back (on the calling thread): an image is written once.
        void Ecrire();
        int64_t TailleImage() const { return FTailleImage; }
        // Whether the image is whole in memory (one prepared in slices is not until its last
        // slice, see AvancerImageDifferee).
        bool Complete() const { return FTranches == nullptr; }

    private:
        friend class TFichierNetBase;
        struct TTranches;
        TImageDifferee();
        std::unique_ptr<TTranches> FTranches;
        TObjetPossede<TFichierReseau> FContenu;
        TObjetPossede<TFichierReseau> FNouveau;
        TFichierReseau* FAncien = nullptr;
        TStream* FFlux = nullptr;
        const uint8_t* FOctets = nullptr;
        int64_t FTailleImage = 0;
        // Where the old file's content copied into the new file ends, the writer's ticket of
        // the push of that copy (0: none asked), and how many steps of the switch found more.
        int64_t FFinCopiee = 0;
        uint64_t FTicketNouveau = 0;
        int FRecopies = 0;
        bool FEcrite = false;
    };
    // Nil when the open file is no disk file open for writing (the caller writes the usual
    // way). The image's errors go to AErreur, as Ecrire's do; a rewrite that cannot be made
    // raises EExceptionEcritureFichierPhysique.
    // With AParTranches, only what the image holds besides the tables' records is made here:
    // the file's header, the small items, and each table's header with the list of its records
    // as they stand; the records follow in slices (AvancerImageDifferee), each as it stood here:
    // a record still to write that the table is about to change or delete has its stored form
    // kept first. Records created meanwhile are left to the appended changes, as are the changes.
    std::unique_ptr<TImageDifferee> PreparerImageDifferee(Ref<IErreur>& AErreur, bool AParTranches = false);
    // Writes records of an image prepared in slices until AContinuer answers False (asked after
    // each record) or the image is whole; answers whether it is. When it is, the file's safe
    // rewrite is held as PreparerImageDifferee holds it. A failure raises
    // (EExceptionEcritureFichier, or EExceptionEcritureFichierPhysique for the rewrite): the
    // image is then to be dropped.
    bool AvancerImageDifferee(TImageDifferee& AImage, const std::function<bool()>& AContinuer);
    // Raises EExceptionEcritureFichierPhysique with the reason, the old file left as it was and
    // still open, when the image was not written whole or a step fails.
    void RemplacerParImageDifferee(TImageDifferee& AImage);
    // The same switch in steps that never wait on the disk, one per call, each made on a later
    // turn of the loop; answers whether the new file took the old one's name. A step adds to
    // the new file what was appended to the old one since the last step and hands its push to
    // the writer's thread (TEcrivainCommits); once that push is done and nothing was appended
    // since, the new file is renamed over the old one, and the flush of the folder that makes
    // the rename durable is a ticket of the writer asked before any later commit's, which a
    // commit that pushes on the loop waits for too: no change is acknowledged before a crash
    // would find it under the name. The old file's close, which frees its blocks, is the
    // writer's as well. After a few steps that each found new appends, the next one pushes on
    // the calling thread, so that a steady flow of changes cannot put the switch off for ever.
    // Failures raise as RemplacerParImageDifferee's do, the old file left in place.
    bool BasculerVersImageDifferee(TImageDifferee& AImage);

protected:
    // A file class gives its own extension here.
    TFichierNetBase(TNetBase* ABase, TClass AFormateurClasse, const QString& AExtension);

private:
    void SurSuppressionDonnee(TCustomNetDonnee* ADonnee);
    // The pieces of an image made in slices, as the base stands (PreparerImageDifferee).
    void PreparerTranches(TImageDifferee::TTranches& ATranches, TNetDatabaseFormatter& AFormateur,
                          TMemoryStream& AMemoire, TClass AClasse, Ref<IErreur>& AErreur);
    // The file's safe rewrite held for a whole image, ready for its write.
    void TenirReecriture(TImageDifferee& AImage);
    // What the old file gained since the last copy added to the new one; answers whether
    // there was something. Raises EWriteError when the old file is shorter than what was copied.
    bool CopierSuiteAncien(TImageDifferee& AImage);
    // The new file of AImage, renamed, made the open file in the old one's place; with
    // APousserDossier, the folder's flush that makes the rename durable is asked of the writer.
    void PrendreImageDifferee(TImageDifferee& AImage, bool APousserDossier);
    // Until the last sync asked of the writer's thread for the open file is done.
    void AttendreEcrivain();
    // The name with the file's extension in place of its own.
    QString AvecExtension(const QString& ANom) const;
    // The open file freed and AFichier open in its place (nil: nothing open).
    void Remplacer(TFichierReseau* AFichier);
    // The content of AContenu put in the place of the open disk file (AGarde), safely.
    void RemplacerContenu(TFichierReseau*& AGarde, TFichierReseau* AContenu);
    // The bytes from ADebut to the end are no whole command section: they are dropped, and said
    // so in AErreur and in the base's trace.
    void IgnorerFinTronquee(int64_t ADebut, int64_t AFin, Ref<IErreur>& AErreur, const QString& ATitre);

    bool FEnvoiPartiel = false;
    TGestionnaireInvocateursMultiples* FGestionnaireInvocateurs = nullptr;
    QString FExtension;
    TClass FFormateurClasse;
    QString FNomFichier;
    std::vector<TCustomNetDonnee*> FDonnees;
    TNetFormatter* FFormateurLecture = nullptr;
    TNetFormatter* FFormateurEcriture = nullptr;
    bool FCommandesEnAttente = false;
    TNetBase* FBase;
    TFichierReseau* FFichier = nullptr;
    // The mode the open file was opened or created in; GOF_Aucun when nothing was.
    TypeModeOuvertureFichier FModeOuverture = TypeModeOuvertureFichier::GOF_Aucun;
    // Where the valid content of the open file ends, when its last read found a torn tail
    // after the last complete command (dropped before the next append); -1 otherwise.
    int64_t FFinValide = -1;
    // The end of the file after the last append, the stream it went through and that stream's
    // count of changes then (FinApresAjout).
    int64_t FFinAjout = -1;
    const THandleStream* FFluxAjout = nullptr;
    uint64_t FModificationsAjout = 0;
    // The last push of the open file handed to the writer's thread (TEcrivainCommits); 0: none.
    uint64_t FTicketEcrivain = 0;
};

// The file of the user base: the extension ".profils".
class TNetFichierParametresUtilisateurs : public TFichierNetBase
{
    ORV_CLASSE(TNetFichierParametresUtilisateurs, TFichierNetBase)
public:
    TNetFichierParametresUtilisateurs(TNetBase* ABase, TClass AFormateurClasse)
        : TFichierNetBase(ABase, AFormateurClasse, QStringLiteral(".profils"))
    {}
};

} // namespace orv
