// Ids of the test resource script.
#define IDB_PREVIEW 432
#define IDB_PALETTE 433
#define IDI_SAVER 224
#define IDD_CONFIG 2003
#define IDC_MODES 1011
#define IDC_DESKTOP 1012
#define IDC_VOLUME 1020
#define IDC_GAMMA 1106
#define IDS_HELLO 7
#define MEDIA_SCENE (400 + 69)
