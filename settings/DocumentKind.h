#pragma once

namespace brisolt {

// The two document kinds the tool designs: e-Fatura / e-Arşiv invoices (UBL `Invoice`) and
// e-İrsaliye despatch advices (UBL `DespatchAdvice`). Almost every operation exists once per kind.
enum class DocumentKind { Invoice, Despatch };

inline constexpr DocumentKind kAllKinds[] = {DocumentKind::Invoice, DocumentKind::Despatch};

} // namespace brisolt
