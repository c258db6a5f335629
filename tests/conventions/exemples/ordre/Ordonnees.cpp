// Reads whose order C++ fixes, or reads of different objects: none is found.
void Ordonnees()
{
    T t{r.Lire(), r.Lire()};
    bool ok = r.Lire() && r.Lire();
    sortie << r.Lire() << r.Lire();
    r.Lire(r.Lire());
    h(u'(', r.Lire(), 1'000, ")");
    n([&] { r.Lire(); }, [&] { r.Lire(); });
    auto c = Couple(a.Lire(), b.Lire());
    auto d = Couple(r.Taille(), r.Position());
    const int premier = r.Lire();
    f(premier, r.Lire());
}
