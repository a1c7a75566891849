// Export macros of the host's two libraries: KV_QEL_API for the model library (kv::wen::qel),
// KV_MSN_API for the mission library (kv::wen::msn).
#pragma once

#if defined(_WIN32)
#  if defined(KV_QEL_BUILDING)
#    define KV_QEL_API __declspec(dllexport)
#  else
#    define KV_QEL_API __declspec(dllimport)
#  endif
#  if defined(KV_MSN_BUILDING)
#    define KV_MSN_API __declspec(dllexport)
#  else
#    define KV_MSN_API __declspec(dllimport)
#  endif
#else
#  define KV_QEL_API __attribute__((visibility("default")))
#  define KV_MSN_API __attribute__((visibility("default")))
#endif
