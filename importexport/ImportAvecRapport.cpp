/*
 * Tallies what an import creates, modifies and refuses, then turns the tallies into one text.
 * Creations and modifications go through Enregistrer into FRapportFinal, while the handler made by
 * HandlerComptage counts the refused rows and keeps the first of them with place and reason.
 * RecupererRapportFinal only reads this state, so it can be called again after a run.
 * InitialiserImport must clear the state before each run, or the counts of two runs would add up.
 */
#include "importexport/ImportAvecRapport.h"

#include "platform/text/Format.h"

namespace orv {

namespace {
const QString KSautRapport = QStringLiteral("\r\n");
} // namespace

QString TImportAvecRapport::PremiersLieux(const QStringList& ALieux)
{
    // A file refused whole would otherwise make a report as long as the file.
    constexpr qsizetype KMax = 20;
    QString r = ALieux.mid(0, KMax).join(QStringLiteral(", "));
    if (ALieux.size() > KMax)
        r += QStringLiteral(", …");
    return r;
}

QString TImportAvecRapport::LignesRefusees(const QString& AEntete, const std::vector<TypeLigneRefusee>& ALignes,
                                           bool ADetail)
{
    constexpr size_t KMax = KRefusDetailles;
    if (!ADetail) {
        QStringList lieux;
        for (const auto& l : ALignes)
            lieux << l.Lieu;
        return AEntete + u' ' + PremiersLieux(lieux);
    }
    QStringList t;
    for (size_t i = 0; i < ALignes.size() && i < KMax; ++i)
        t << (ALignes[i].Raison.isEmpty() ? ALignes[i].Lieu
                                          : ALignes[i].Lieu + QStringLiteral(" : ") + ALignes[i].Raison);
    // HandlerComptage keeps one row beyond KMax for this test; that row is not printed.
    if (ALignes.size() > KMax)
        t << QStringLiteral("…");
    // join writes the bullet only between lines, hence the one put before the first.
    return AEntete + KSautRapport + QStringLiteral("- ") + t.join(KSautRapport + QStringLiteral("- "));
}

void TImportAvecRapport::InitialiserImport(TCorrespondanceImport&)
{
    // LancerImport calls this before it opens the source. The texts in FListeMessageRapportImport
    // are not cleared and serve the next run too.
    FRapportFinal.clear();
    FNbLigneIgnoree = 0;
    FNbLignesErreurs = 0;
    FRefusIgnorees.clear();
    FRefusErreurs.clear();
    FDetailIgnorees = FDetailErreurs = false;
}

TEntitePourRapport& TImportAvecRapport::Enregistrer(const QString& AEntite, bool AEstPrincipale)
{
    // try_emplace leaves an existing entry as it is: the first call for an entity decides whether
    // it is principal, and later calls only add to its counts.
    auto [it, nouveau] = FRapportFinal.try_emplace(AEntite);
    if (nouveau)
        it->second.FEstEntitePrincipale = AEstPrincipale;
    return it->second;
}

void TImportAvecRapport::AjouterCreationEntite(const QString& AEntite, bool AEstPrincipale, int32_t AIncrement)
{
    Enregistrer(AEntite, AEstPrincipale).FNbCreation += AIncrement;
}

void TImportAvecRapport::AjouterModificationEntite(const QString& AEntite, bool AEstPrincipale, int32_t AIncrement)
{
    Enregistrer(AEntite, AEstPrincipale).FNbModification += AIncrement;
}

void TImportAvecRapport::AjouterCreationAutresEntites(const QStringList& AEntites)
{
    for (const QString& e : AEntites)
        AjouterCreationEntite(e, false, 1);
}

QString TImportAvecRapport::Libelle(const QString& AEntite, int32_t ANombre, bool ACreation) const
{
    // The first message bearing the entity's name is used. A null function or a count below 1
    // gives an empty text, and only the plural texts receive the number.
    for (const auto& m : FListeMessageRapportImport) {
        if (m.Entite != AEntite)
            continue;
        auto un = ACreation ? m.Cree : m.Modif;
        auto plusieurs = ACreation ? m.Crees : m.Modifs;
        if (ANombre == 1)
            return un ? un() : QString();
        if (ANombre >= 2)
            return plusieurs ? Format(plusieurs(), {ANombre}) : QString();
        return QString();
    }
    return QString();
}

QString TImportAvecRapport::RecupererRapportFinal() const
{
    QString rapport;
    if (FRapportFinal.empty())
        rapport = ImportAvecRapport_RS_ImportAucuneDonneeTraitee();
    else {
        QString autres;
        int nbAutres = 0;
        bool principale = false;
        for (const auto& [cle, e] : FRapportFinal) {
            // One pass fills both groups, each in the order of the map's keys. Principal entities
            // go straight into the report; the others are held back to follow them.
            QString& cible = e.FEstEntitePrincipale ? rapport : autres;
            if (e.FEstEntitePrincipale)
                principale = true;
            else
                ++nbAutres;
            if (e.FNbCreation > 0)
                cible += KSautRapport + QStringLiteral("- ") + Libelle(cle, e.FNbCreation, true);
            if (e.FNbModification > 0)
                cible += KSautRapport + QStringLiteral("- ") + Libelle(cle, e.FNbModification, false);
        }
        if (!autres.isEmpty() && nbAutres > 0) {
            // The heading sets the other entities apart from the principal ones, so it is left out
            // when no principal entity was registered.
            if (principale)
                rapport += KSautRapport + KSautRapport +
                           (nbAutres == 1 ? ImportAvecRapport_RS_ImportAutreDonneeTraitee()
                                          : ImportAvecRapport_RS_ImportAutresDonneesTraitees());
            rapport += KSautRapport + autres;
        }
    }
    if (FNbLigneIgnoree == 1)
        rapport += KSautRapport + KSautRapport + ImportAvecRapport_RS_ImportUneLigneIgnoree();
    else if (FNbLigneIgnoree > 1)
        rapport += KSautRapport + KSautRapport +
                   Format(ImportAvecRapport_RS_ImportPlusieursLignesIgnorees(), {FNbLigneIgnoree});
    if (!FRefusIgnorees.empty())
        rapport +=
            KSautRapport + LignesRefusees(ImportAvecRapport_RS_LignesIgnoreesDetail(), FRefusIgnorees, FDetailIgnorees);
    if (FNbLignesErreurs == 1)
        rapport += KSautRapport + KSautRapport + ImportAvecRapport_RS_ImportUneLigneEnErreur();
    else if (FNbLignesErreurs > 1)
        rapport += KSautRapport + KSautRapport +
                   Format(ImportAvecRapport_RS_ImportPlusieursLignesEnErreurs(), {FNbLignesErreurs});
    if (!FRefusErreurs.empty())
        rapport +=
            KSautRapport + LignesRefusees(ImportAvecRapport_RS_LignesEnErreurDetail(), FRefusErreurs, FDetailErreurs);
    if (!FAvertissementSource.isEmpty())
        rapport = FAvertissementSource + KSautRapport + rapport;
    return rapport;
}

TypeHandlerImportExport TImportAvecRapport::HandlerComptage(TypeHandlerImportExport AAutre)
{
    // The report lists the first refused rows only; the others are counted.
    const auto noter = [this](std::vector<TypeLigneRefusee>& ARefus, bool& ADetail, int32_t ANumero) {
        const QString lieu = LieuLigne(ANumero);
        bool numero = false;
        lieu.toInt(&numero);
        // One refused row with a reason, or with a place that is not a plain number, switches the
        // whole list to one line per row. This is noted before the size test, so rows past the
        // limit count too.
        ADetail = ADetail || !numero || !FRaisonRefus.isEmpty();
        // The <= lets in a 21st row, by which LignesRefusees knows that there are more than
        // twenty.
        if (ARefus.size() <= KRefusDetailles)
            ARefus.push_back({lieu, FRaisonRefus});
    };
    // The handler holds this object's address, so the object must outlive it.
    return [this, AAutre, noter](TypeCodeValidationImportExport ACode, TObjetImportExport* ASender,
                                 const EExceptionImportExport* AExcept, int32_t ANumero, const QStringList& AListe) {
        if (ACode == CVIE_ValeursManquantes) {
            ++FNbLigneIgnoree;
            noter(FRefusIgnorees, FDetailIgnorees, ANumero);
        } else if (ACode == CVIE_LectureTuple || ACode == CVIE_TupleRefuse) {
            ++FNbLignesErreurs;
            noter(FRefusErreurs, FDetailErreurs, ANumero);
        }
        // Called last, so that AAutre finds the counts up to date; it also receives the codes not
        // counted here.
        if (AAutre)
            AAutre(ACode, ASender, AExcept, ANumero, AListe);
    };
}

} // namespace orv
