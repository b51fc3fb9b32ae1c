/*
 * What the static C and C++ runtimes ask of the system that a Windows 95
 * may not give: names that msvcrt.dll exports and crtdll.dll, the C
 * runtime of every Windows 95, lacks, and two KERNEL32 functions made from
 * older ones, so that huespin.exe imports nothing Windows 95 lacks.
 * Linked into huespin.exe for Windows 95 to 11 alone.
 */
#include <errno.h>
#include <io.h>
#include <windows.h>

/* The POSIX names, which msvcrt.dll exports as well as the underscored ones. */
int close(int fd)
{
    return _close(fd);
}

int read(int fd, void *buffer, unsigned int size)
{
    return _read(fd, buffer, size);
}

/*
 * std::random_device, which huespin never makes, would call rand_s
 * through this pointer; crtdll.dll has none, so it fails as rand_s fails.
 */
static int __cdecl no_rand_s(unsigned int *value)
{
    (void)value;
    return EINVAL;
}
int(__cdecl *_imp__rand_s)(unsigned int *) = no_rand_s;

/*
 * The runtimes call these through import pointers of their own names;
 * defined here, they take the place of KERNEL32's. The thread library
 * makes only unnamed semaphores, which CreateSemaphoreA makes alike, and
 * a lead byte of a double-byte code page is one that GetCPInfo lists.
 */
static HANDLE WINAPI create_semaphore(LPSECURITY_ATTRIBUTES security, LONG initial, LONG largest,
                                      LPCWSTR name)
{
    if (name != NULL) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return NULL;
    }
    return CreateSemaphoreA(security, initial, largest, NULL);
}
HANDLE(WINAPI *import_create_semaphore)
(LPSECURITY_ATTRIBUTES, LONG, LONG,
 LPCWSTR) __asm__("__imp__CreateSemaphoreW@16") = create_semaphore;

static BOOL WINAPI is_lead_byte(UINT code_page, BYTE byte)
{
    CPINFO info;
    if (GetCPInfo(code_page, &info) == 0)
        return FALSE;
    for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i] != 0; i += 2)
        if (byte >= info.LeadByte[i] && byte <= info.LeadByte[i + 1])
            return TRUE;
    return FALSE;
}
BOOL(WINAPI *import_is_lead_byte)(UINT, BYTE) __asm__("__imp__IsDBCSLeadByteEx@8") = is_lead_byte;
