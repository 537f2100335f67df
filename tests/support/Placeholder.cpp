// Keeps the support library non-empty until its helpers land.
namespace orvane::testing {
int supportLibraryAnchor = 0;
}
