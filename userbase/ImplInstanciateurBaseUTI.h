#pragma once
// The instantiators of the user base, from the generic one (its file ".profils" and formatter
// classes) through the server's (local proxies, publication to the controller's applicative
// interlocutor) to the controller's (the pair itself, its version, interventions and built-in
// article managers).

#include "tables/file/InstanciateurBase.h"

namespace orv {

// The interlocutor of the controller's applicative services.
inline constexpr int32_t IdentifiantInterlocuteurServicesApplicatifs = 8;

class TInstanciateurBaseUTI : public TCustomInstanciateurBase
{
    ORV_CLASSE(TInstanciateurBaseUTI, TCustomInstanciateurBase)
public:
    using TCustomInstanciateurBase::TCustomInstanciateurBase;
    void GetListeFormatterClass(Ref<IListeNetFormatterClass>& AListe) override;
    void CreerFichier(TNetBase* ABase, Ref<IFichierNetBase>& AFichier) override;
};

class TInstanciateurBaseUTIServeur : public TInstanciateurBaseUTI
{
    ORV_CLASSE(TInstanciateurBaseUTIServeur, TInstanciateurBaseUTI)
public:
    TInstanciateurBaseUTIServeur() : TInstanciateurBaseUTI(true) {}
    // The base's local proxies, then its publication (one published base at a time).
    void ApresCreationBase(TNetBase* ABase) override;
    void GetInterlocuteur(Ref<IInterlocuteurPublication>& AInterlocuteur) override;
};

class TInstanciateurBaseUTIOVControleur : public TInstanciateurBaseUTIServeur
{
    ORV_CLASSE(TInstanciateurBaseUTIOVControleur, TInstanciateurBaseUTIServeur)
public:
    // AMotDePasseInitial: the built-in users' first password, a setting empty by default.
    explicit TInstanciateurBaseUTIOVControleur(TGestionnaireInvocateursMultiples* AInvocateurs = nullptr,
                                               const QString& AMotDePasseInitial = QString())
        : FInvocateurs(AInvocateurs), FMotDePasseInitial(AMotDePasseInitial)
    {}
    void CreerBases(bool ATemporaire, TBaseXi*& ABaseXi, TNetBase*& ANetBase) override;

    // The GUID of the one data server a single-server controller serves (its settings give
    // it); empty: every data server alike. The controller's bases (not the temporary ones a
    // file is read into) hold that server as protected.
    static QString& GUIDServeurProtege();

private:
    TGestionnaireInvocateursMultiples* FInvocateurs;
    QString FMotDePasseInitial;
};

} // namespace orv
