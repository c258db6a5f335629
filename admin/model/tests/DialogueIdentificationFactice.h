#pragma once
// A login dialog that answers from a script: each showing takes the next answer (OK with a code
// and a password, or cancel); a locked login field keeps what it was given.

#include "admin/model/IdentificationAdministrateur.h"

#include <deque>

namespace orv::essai {

class TDialogueIdentificationFactice : public IDialogueIdentification
{
public:
    struct Reponse
    {
        bool Ok = true;
        QString Login;
        QString MotDePasse;
    };

    void Preparer(const QString& ALogin, bool ALoginVerrouille, const QString& AMotDePasse) override
    {
        Prepare = ALogin;
        Verrouille = ALoginVerrouille;
        FLogin = ALogin;
        FMotDePasse = AMotDePasse;
    }
    bool Montrer() override
    {
        ++Montre;
        if (Reponses.empty())
            return false;
        const Reponse r = Reponses.front();
        Reponses.pop_front();
        if (!Verrouille)
            FLogin = r.Login;
        FMotDePasse = r.MotDePasse;
        return r.Ok;
    }
    QString Login() const override { return FLogin; }
    QString MotDePasse() const override { return FMotDePasse; }

    std::deque<Reponse> Reponses;
    QString Prepare;
    bool Verrouille = false;
    int Montre = 0;

private:
    QString FLogin, FMotDePasse;
};

} // namespace orv::essai
