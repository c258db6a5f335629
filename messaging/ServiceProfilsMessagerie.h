#pragma once
// The messaging profiles as an invokable service, published under the controller's applicative
// interlocutor so that the product's programs and the local screens reach them the same way.
//
// The profiles' passwords are ciphered reversibly: only an administrator gets them, and only an
// administrator changes the profiles (a plain user would send back the blank he was given and
// erase the stored password).

#include "messaging/GestionProfilsMessagerie.h"
#include "network/ProxyServiceInvocable.h"
#include "platform/rtl/ResourceString.h"
#include "platform/rtti/InterfaceInvocable.h"

#include <functional>

namespace orv {

ORV_RESOURCESTRING(ServiceProfilsMessagerie_RS_DroitRefuse,
                   u"Seul un administrateur peut modifier les profils de messagerie.")

// clang-format off
#define ORV_METHODES_IServiceProfilsMessagerie(METHODE) \
    METHODE(ccStdCall, TArrayProfilMessagerie, RecupererListe) \
    METHODE(ccStdCall, void, AjouterProfil, (const, TypeProfilMessagerie, AProfil)) \
    METHODE(ccStdCall, void, ModifierProfil, (const, QString, AIdentifiant), (const, TypeProfilMessagerie, AProfil)) \
    METHODE(ccStdCall, void, SupprimerProfil, (const, QString, AIdentifiant))
// clang-format on
struct IServiceProfilsMessagerie : IInvokable
{
    ORV_INTERFACE_INVOCABLE(IServiceProfilsMessagerie, IInvokable, "{1330864F-3299-43DA-BD1D-46D3CA183B87}")
};

class TServiceProfilsMessagerie : public TServiceInvocable, public IServiceProfilsMessagerie
{
    ORV_CLASSE(TServiceProfilsMessagerie, TServiceInvocable)
    ORV_INTERFACES(TServiceInvocable, IServiceProfilsMessagerie)
public:
    // Whether the acting user is an administrator, asked at each call.
    using TypeEstAdministrateur = std::function<bool()>;

    // AEstAdministrateur empty: the connected-user extension decides, and only its super user
    // is an administrator.
    TServiceProfilsMessagerie(TListeProxiesServicesInvocables* AListeProxies, IGestionProfilsMessagerie* AGestion,
                              TypeEstAdministrateur AEstAdministrateur = {});

    TArrayProfilMessagerie RecupererListe() override;
    void AjouterProfil(const TypeProfilMessagerie& AProfil) override;
    void ModifierProfil(const QString& AIdentifiant, const TypeProfilMessagerie& AProfil) override;
    void SupprimerProfil(const QString& AIdentifiant) override;

protected:
    void DeclarerProxies() override;

private:
    bool EstAdministrateur() const;
    void VerifierAdministrateur() const;

    Ref<IGestionProfilsMessagerie> FGestion;
    TypeEstAdministrateur FEstAdministrateur;
};

// What the profiles screen keeps of each row until the user validates.
enum class TypeStatutModificationProfil : uint8_t { SMP_NonModifie, SMP_Cree, SMP_Modifie };
struct TypeAffProfilMessagerie
{
    TypeProfilMessagerie Profil;
    TypeStatutModificationProfil Statut = TypeStatutModificationProfil::SMP_NonModifie;
};

ORV_RESOURCESTRING(FicheGestionProfilsMessagerie_RS_Echecs_D, u"%d échec(s)")

struct TypeBilanProfilsMessagerie
{
    int Echecs = 0;
    // "%d échec(s)" followed by each failure on its own line; empty without failure.
    QString Message;
};

// The screen's validation, one service call each: the deletions in order, stopping at the
// first failure, then every created or modified row in article order, each failure counted
// and the others still sent. The screen keeps itself open on a failure, so that nothing typed
// is lost: ASuppressionsRestantes, when given, receives the deletions not done (the failed one
// and those after it), ARefuses the rows whose call failed.
TypeBilanProfilsMessagerie AppliquerProfilsMessagerie(IServiceProfilsMessagerie* AService,
                                                      const QStringList& ASuppressions,
                                                      const std::vector<TypeAffProfilMessagerie>& AArticles,
                                                      QStringList* ASuppressionsRestantes = nullptr,
                                                      std::vector<TypeAffProfilMessagerie>* ARefuses = nullptr);

void InitialiserUniteServiceProfilsMessagerie();
void FinaliserUniteServiceProfilsMessagerie();

} // namespace orv
