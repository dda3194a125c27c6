// OLE Automation (oleaut32): the text type BSTR and the IDispatch interface
// that automation interfaces (DirectShow's IMediaControl, IBasicAudio, ...)
// derive from. The records IDispatch::Invoke takes are only named: nothing
// on the simulated machine is reached through Invoke.
#pragma once

#include "platform/sim/include/ole32.h"
#include "platform/sim/include/windows_types.h"

typedef WCHAR OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
typedef OLECHAR* BSTR;
typedef LONG DISPID;
typedef DWORD LCID;
typedef double DOUBLE;

struct ITypeInfo;
struct tagDISPPARAMS;
struct tagVARIANT;
struct tagEXCEPINFO;
typedef tagDISPPARAMS DISPPARAMS;
typedef tagVARIANT VARIANT;
typedef tagEXCEPINFO EXCEPINFO;

// Results of IDispatch.
#define DISP_E_MEMBERNOTFOUND (static_cast<HRESULT>(0x80020003L))
#define DISP_E_UNKNOWNNAME (static_cast<HRESULT>(0x80020006L))
#define DISP_E_BADINDEX (static_cast<HRESULT>(0x8002000BL))

extern "C" const IID IID_IDispatch;

struct IDispatch : public IUnknown {
    virtual HRESULT WINAPI GetTypeInfoCount(UINT* count) = 0;
    virtual HRESULT WINAPI GetTypeInfo(UINT index, LCID locale, ITypeInfo** type_info) = 0;
    virtual HRESULT WINAPI GetIDsOfNames(REFIID reserved, LPOLESTR* names, UINT count, LCID locale,
                                         DISPID* identifiers) = 0;
    virtual HRESULT WINAPI Invoke(DISPID member, REFIID reserved, LCID locale, WORD flags, DISPPARAMS* parameters,
                                  VARIANT* result, EXCEPINFO* exception, UINT* argument_error) = 0;
};
typedef IDispatch* LPDISPATCH;
