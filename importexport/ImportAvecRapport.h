#pragma once
// An import that counts the entities it creates and modifies, and the rows it refused, and
// composes the final report shown in the box "Rapport d'import".

#include "importexport/ImportExport.h"

#include <map>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(ImportAvecRapport_RS_ImportAucuneDonneeTraitee, u"Aucune nouvelle donnée n'a été importée")
ORV_RESOURCESTRING(ImportAvecRapport_RS_ImportAutreDonneeTraitee, u"Autre donnée créée ou modifiée")
ORV_RESOURCESTRING(ImportAvecRapport_RS_ImportAutresDonneesTraitees, u"Autres données créées ou modifiées")
ORV_RESOURCESTRING(ImportAvecRapport_RS_ImportUneLigneIgnoree, u"Une ligne a été ignorée")
ORV_RESOURCESTRING(ImportAvecRapport_RS_ImportPlusieursLignesIgnorees, u"%d lignes ont été ignorées")
ORV_RESOURCESTRING(ImportAvecRapport_RS_ImportUneLigneEnErreur, u"Une ligne n'a pas été traitée correctement")
ORV_RESOURCESTRING(ImportAvecRapport_RS_ImportPlusieursLignesEnErreurs,
                   u"%d lignes n'ont pas été traitées correctement")
ORV_RESOURCESTRING(ImportAvecRapport_RS_LignesIgnoreesDetail, u"Lignes ignorées :")
ORV_RESOURCESTRING(ImportAvecRapport_RS_LignesEnErreurDetail, u"Lignes non traitées :")

struct TEntitePourRapport
{
    bool FEstEntitePrincipale = false;
    int32_t FNbCreation = 0;
    int32_t FNbModification = 0;
};

// Texts given as resource strings; an absent one is a null function.
struct TypeMessageRapportImport
{
    QString Entite;
    QString (*Cree)() = nullptr;
    QString (*Crees)() = nullptr;
    QString (*Modif)() = nullptr;
    QString (*Modifs)() = nullptr;
};

class TImportAvecRapport : public TImport
{
public:
    std::vector<TypeMessageRapportImport> FListeMessageRapportImport;
    std::map<QString, TEntitePourRapport> FRapportFinal; // sorted by key
    int32_t FNbLignesErreurs = 0;
    // The refused rows by their place in the source and with the reason they were refused, the
    // first ones the report lists (KRefusDetailles and one to tell there are more): a file of
    // millions of faulty lines would otherwise keep a text and a reason for each. Whether any of
    // them all gave a reason or a place other than its number.
    struct TypeLigneRefusee
    {
        QString Lieu;
        QString Raison;
    };
    static constexpr size_t KRefusDetailles = 20;
    std::vector<TypeLigneRefusee> FRefusIgnorees;
    std::vector<TypeLigneRefusee> FRefusErreurs;
    bool FDetailIgnorees = false;
    bool FDetailErreurs = false;

    void InitialiserTexteRapport(const std::vector<TypeMessageRapportImport>& AMessages)
    {
        FListeMessageRapportImport = AMessages;
    }
    void InitialiserImport(TCorrespondanceImport& ACorresp) override;
    void AjouterCreationEntite(const QString& AEntite, bool AEstPrincipale, int32_t AIncrement);
    void AjouterModificationEntite(const QString& AEntite, bool AEstPrincipale, int32_t AIncrement);
    void AjouterCreationAutresEntites(const QStringList& AEntites);
    virtual QString RecupererRapportFinal() const;

    // A handler that counts the rows a run refuses: those that could not be read (21) or that
    // the import refused (32) as not processed correctly, those that lacked mandatory values
    // (31) as ignored; then AAutre, when given.
    TypeHandlerImportExport HandlerComptage(TypeHandlerImportExport AAutre = nullptr);

protected:
    // Where row ANumero stands in the source: the place the source gave it, else its number.
    QString LieuLigne(int32_t ANumero) const { return FLieuTuple.isEmpty() ? QString::number(ANumero) : FLieuTuple; }
    // Places of rows as the report lists them on one line, the first twenty only.
    static QString PremiersLieux(const QStringList& ALieux);
    // Refused rows as the report lists them: their places on one line when no reason and no
    // place other than a row number was given (ADetail false), else one line each with its reason.
    static QString LignesRefusees(const QString& AEntete, const std::vector<TypeLigneRefusee>& ALignes, bool ADetail);

private:
    TEntitePourRapport& Enregistrer(const QString& AEntite, bool AEstPrincipale);
    QString Libelle(const QString& AEntite, int32_t ANombre, bool ACreation) const;
};

} // namespace orv
