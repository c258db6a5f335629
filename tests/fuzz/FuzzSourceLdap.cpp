// Runs the LDAP import's source over a directory whose entries come from the input: the values
// turned to text by their syntax, the server's address and the typed filter read as the window
// reads them, and the rows taken through the user import's dry run.
//
// Input: one mode byte, then fields separated by NUL bytes: the URL, the filter, then entries
// of a DN and the values of "sn", "givenName", "uid", "mail", "numero" (empty field: none).
// Mode % 8 chooses the syntax of "numero" (text, Boolean, integer, time, octets, large integer,
// descriptor, unknown). Every failure must be one of the system's exceptions.

#include "importexport/utilisateurs/ImportLDAP.h"
#include "importexport/utilisateurs/PiloteImportLDAPUtilisateur.h"
#include "importexport/utilisateurs/SupImportUtilisateurs.h"
#include "tests/fuzz/CiblesFuzz.h"

#include <cstdint>
#include <cstdlib>
#include <map>

using namespace orv;

namespace {

const QStringList KAttributs{QStringLiteral("sn"), QStringLiteral("givenName"), QStringLiteral("uid"),
                             QStringLiteral("mail"), QStringLiteral("numero")};

struct TEntreeFuzz
{
    QString Dn;
    std::map<QString, std::vector<QByteArray>> Valeurs;
};

class TCurseurFuzz : public ICurseurLdap
{
public:
    explicit TCurseurFuzz(const std::vector<TEntreeFuzz>& AEntrees) : FEntrees(AEntrees) {}
    bool Suivante() override { return ++FIndex < int(FEntrees.size()); }
    QString Dn() const override { return FEntrees[size_t(FIndex)].Dn; }
    std::vector<QByteArray> Valeurs(const QString& AAttribut) const override
    {
        const auto it = FEntrees[size_t(FIndex)].Valeurs.find(AAttribut);
        return it == FEntrees[size_t(FIndex)].Valeurs.end() ? std::vector<QByteArray>() : it->second;
    }

private:
    const std::vector<TEntreeFuzz>& FEntrees;
    int FIndex = -1;
};

class TAnnuaireFuzz : public ILdapAnnuaire
{
public:
    TAnnuaireFuzz(const std::vector<TEntreeFuzz>& AEntrees, QString ASyntaxe)
        : FEntrees(AEntrees), FSyntaxe(std::move(ASyntaxe))
    {}
    void Connecter(const TypeParametresLdap&, TSecretLdap) override { FConnecte = true; }
    bool EstConnecte() const override { return FConnecte; }
    std::unique_ptr<ICurseurLdap> Rechercher(const QString&, const QString&, const QStringList&, int) override
    {
        return std::make_unique<TCurseurFuzz>(FEntrees);
    }
    bool Classe(const QString& ANom, TypeClasseLdap& AClasse) override
    {
        AClasse = {ANom, {QStringLiteral("sn")}, KAttributs.mid(1)};
        return true;
    }
    QString RacineParDefaut() const override { return QStringLiteral("dc=essai"); }
    QString SyntaxeAttribut(const QString& AAttribut) override
    {
        return AAttribut == u"numero" ? FSyntaxe : QStringLiteral("1.3.6.1.4.1.1466.115.121.1.15");
    }

private:
    const std::vector<TEntreeFuzz>& FEntrees;
    QString FSyntaxe;
    bool FConnecte = false;
};

} // namespace

static int InitialiserFuzzSourceLdap()
{
    return 0;
}

static int EssayerFuzzSourceLdap(const uint8_t* AData, size_t ATaille)
{
    if (ATaille < 1)
        return 0;
    static const char* const KSyntaxes[] = {
        "1.3.6.1.4.1.1466.115.121.1.15", "1.3.6.1.4.1.1466.115.121.1.7",  "1.3.6.1.4.1.1466.115.121.1.27",
        "1.3.6.1.4.1.1466.115.121.1.24", "1.3.6.1.4.1.1466.115.121.1.40", "1.2.840.113556.1.4.906",
        "1.2.840.113556.1.4.907",        "9.9.9"};
    const QString syntaxe = QString::fromLatin1(KSyntaxes[AData[0] % 8]);
    const QList<QByteArray> champs =
        QByteArray(reinterpret_cast<const char*>(AData + 1), qsizetype(ATaille - 1)).split('\0');
    const QString url = QString::fromUtf8(champs.value(0));
    const QString filtre = QString::fromUtf8(champs.value(1));
    std::vector<TEntreeFuzz> entrees;
    for (qsizetype i = 2; i < champs.size(); i += 1 + KAttributs.size()) {
        TEntreeFuzz e;
        e.Dn = QString::fromUtf8(champs[i]);
        for (qsizetype k = 0; k < KAttributs.size() && i + 1 + k < champs.size(); ++k)
            if (!champs[i + 1 + k].isEmpty())
                e.Valeurs[KAttributs[k]] = {champs[i + 1 + k]};
        entrees.push_back(std::move(e));
    }
    try {
        TypeParametresLdap parametres;
        AnalyserUrlLdap(url, parametres);
        for (const auto& e : entrees)
            for (const auto& [nom, valeurs] : e.Valeurs)
                ValeurLdapEnTexte(valeurs.front(), syntaxe);

        TSourceImportLDAP source(QString(), TSecretLdap(), QStringLiteral("LDAP://127.0.0.1/"), QStringLiteral("dc=essai"),
                                 TPiloteImportLDAPUtilisateur::FiltreRecherche(filtre),
                                 [&] { return std::make_unique<TAnnuaireFuzz>(entrees, syntaxe); });
        source.FConnexionAnonyme = true;
        source.InitialiserListeChamps({QStringLiteral("person")});
        auto import = CreerImportExport<TImportUtilisateurs>();
        import->FEnSimulation = true;
        TCorrespondanceImport correspondance(false);
        const char* const liens[][2] = {{"sn", "Nom"}, {"givenName", "Prenom"}, {"uid", "Login"}, {"mail", "Mail"},
                                        {"numero", "Fixe"}};
        for (const auto& [attribut, champ] : liens)
            correspondance.Associer(QString::fromLatin1(attribut),
                                    dynamic_cast<TChampImport*>(import->ChercherChampParNom(QString::fromLatin1(champ))));
        const int32_t acceptees = import->LancerImport(source, correspondance, import->HandlerComptage());
        if (acceptees + import->FNbLigneIgnoree + import->FNbLignesErreurs != int32_t(entrees.size()))
            abort();
        import->RecupererRapportFinal();
    } catch (const Exception&) {
        // One of the system's refusals: what a bad directory must get.
    }
    return 0;
}

ORV_CIBLE_FUZZ(source_ldap, InitialiserFuzzSourceLdap, EssayerFuzzSourceLdap)
