#include "skin/model/MesuresTexte.h"

namespace orv {

void Truncate(QString& AChaine, const TMesureurTexte& AMesure, int ATaille, const QString& AStrAAjouterSiDepassement)
{
    if (AChaine.isEmpty() || !AMesure)
        return;
    if (ATaille <= 0) {
        AChaine.clear();
        return;
    }
    QString base = AChaine;
    QString candidat = AChaine;
    while (!base.isEmpty() && AMesure(candidat) >= ATaille) {
        base.chop(1);
        candidat = base + AStrAAjouterSiDepassement;
    }
    if (!base.isEmpty())
        AChaine = candidat;
}

namespace {

// Positions from 0 here; the root ends before index ARacine.
qsizetype FinRacineChemin(const QString& AChemin, QChar ASeparateur)
{
    auto apresSeparateur = [&](int ANombre) -> qsizetype {
        qsizetype trouves = 0;
        for (qsizetype k = 0; k < AChemin.size(); ++k)
            if (AChemin[k] == ASeparateur && ++trouves == ANombre)
                return k + 1;
        return AChemin.size();
    };
    if (ASeparateur == u'\\')
        return apresSeparateur(AChemin.startsWith(ASeparateur) ? 3 : 1);
    // "/" paths: the root "/", or "//host/share/" for a network path. Read by the rule of the
    // drive paths, "/home/x/..." would keep "/home/x/" whole as if it were a server's share.
    return apresSeparateur(AChemin.startsWith(QStringLiteral("//")) ? 4 : 1);
}

} // namespace

QString TruncatePath(const QString& APath, const TMesureurTexte& AMesure, int ATaille)
{
    if (!AMesure || ATaille >= AMesure(APath))
        return APath;
    const QChar separateur = APath.contains(u'\\') ? u'\\' : u'/';
    const qsizetype i = FinRacineChemin(APath, separateur);

    // The last two separators at or after the end of the root.
    qsizetype dernier = -1, avantDernier = -1;
    for (qsizetype k = i; k < APath.size(); ++k)
        if (APath[k] == separateur) {
            avantDernier = dernier;
            dernier = k;
        }
    // At least four characters between the root and the cut, which "..." then replaces.
    qsizetype p = avantDernier;
    if (p < 0 || i + 4 >= p)
        p = dernier;
    if (p < 0 || i + 4 >= p)
        return APath;

    const QString points = QStringLiteral("...");
    QString avant = APath.left(p - 3);
    QString apres = APath.mid(p);
    auto resultat = [&] { return avant + points + apres; };
    while (AMesure(resultat()) > ATaille && avant.size() > i)
        avant.chop(1);
    while (AMesure(resultat()) > ATaille && !apres.isEmpty())
        apres.remove(0, 1);
    return resultat();
}

QString DoublerEperluette(const QString& ACaption)
{
    QString resultat = ACaption;
    return resultat.replace(u'&', QStringLiteral("&&"));
}

int LargeurBoutonPourTexte(int ALargeurTexte, bool ASelonCharte)
{
    if (!ASelonCharte)
        return ALargeurTexte;
    return ALargeurTexte >= 45 ? ALargeurTexte + 30 : 75;
}

} // namespace orv
